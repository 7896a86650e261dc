// A folder opened as a handle (held as a C runtime descriptor), its missing folders created one by
// one. Links on the way are the system's to follow: a folder is reached as the system resolves it.
// Files here belong to accounts, whose access the folder's access list grants: a folder of the
// running user's own is owned by the process token's user, and its list grants that user alone
// (win32/OwnerOnlyAccess.h), so a second user of a drive gets no access to this user's store.
#include "platform/ConfinedFolder.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/OwnerOnlyAccess.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace quarvel::platform {
namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Creates every missing folder of the path, from the top down.
bool createMissing(const std::string& path) {
    for (std::size_t at = 0; at <= path.size(); ++at) {
        if (at != path.size() && !isSeparator(path[at])) {
            continue;
        }
        const std::string prefix = path.substr(0, at);
        if (prefix.empty() || (prefix.size() == 2 && prefix[1] == ':') || isSeparator(prefix.back())) {
            continue; // a root, or a run of separators
        }
        if (!::CreateDirectoryA(prefix.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return win32::failWithSystemError(false);
        }
    }
    return true;
}

} // namespace

// Texts are native paths here: a path text is walked as it is written, once toNativePath takes it.
std::optional<ConfinedFolder> ConfinedFolder::open(std::string_view folder, Missing missing,
                                                   std::string* refusedLink) {
    return open(NativePath::of(folder), missing, refusedLink);
}

std::optional<ConfinedFolder::Entry> ConfinedFolder::openEntry(std::string_view path, bool followLink,
                                                               std::string* refusedLink) {
    return openEntry(NativePath::of(path), followLink, refusedLink);
}

std::optional<ConfinedFolder> ConfinedFolder::open(const NativePath& folder, Missing missing, std::string*) {
    if (!folder) {
        setLastError(folder.error());
        return std::nullopt;
    }
    const std::string& path = *folder;
    if (path.empty()) {
        setLastError(ENOENT);
        return std::nullopt;
    }
    if (path.find('\0') != std::string::npos) {
        setLastError(EINVAL);
        return std::nullopt;
    }
    if (missing == Missing::create && !createMissing(path)) {
        return std::nullopt;
    }
    win32::Handle handle(::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
        return win32::failWithSystemError(std::optional<ConfinedFolder>());
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) {
        return win32::failWithSystemError(std::optional<ConfinedFolder>());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        setLastError(ENOTDIR);
        return std::nullopt;
    }
    auto resolved = win32::resolvedNativePath(path);
    if (!resolved) {
        return std::nullopt;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_RDONLY);
    if (fd < 0) {
        setLastError(EMFILE);
        return std::nullopt;
    }
    handle.release();
    return ConfinedFolder(fd, std::move(*resolved));
}

std::optional<ConfinedFolder::Entry> ConfinedFolder::openEntry(const NativePath& path, bool followLink,
                                                               std::string* refusedLink) {
    if (!path) {
        setLastError(path.error());
        return std::nullopt;
    }
    std::string text = *path;
    if (text.find('\0') != std::string::npos) {
        setLastError(EINVAL);
        return std::nullopt;
    }
    if (followLink) {
        // What the path leads to, when it leads anywhere; a missing entry keeps its own name.
        const DWORD attributes = ::GetFileAttributesA(text.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            auto resolved = win32::resolvedNativePath(text);
            if (!resolved) {
                return std::nullopt;
            }
            text = std::move(*resolved);
        }
    }
    const auto cut = text.find_last_of("\\/");
    std::string name = cut == std::string::npos ? text : text.substr(cut + 1);
    if (cut == std::string::npos && text.size() >= 2 && text[1] == ':') {
        name = text.substr(2); // "C:name", relative to the drive's current folder
    }
    if (name.empty() || name == "." || name == "..") {
        setLastError(text.empty() ? ENOENT : EISDIR);
        return std::nullopt;
    }
    std::string folder = text.substr(0, text.size() - name.size());
    if (folder.empty()) {
        folder = ".";
    } else if (folder.size() > 1 && isSeparator(folder.back()) && !(folder.size() == 3 && folder[1] == ':')) {
        folder.pop_back(); // a root keeps its separator
    }
    auto opened = open(NativePath(std::move(folder)), Missing::fail, refusedLink);
    if (!opened) {
        return std::nullopt;
    }
    return Entry{std::move(*opened), std::move(name)};
}

std::optional<ConfinedFolder> ConfinedFolder::openOwnFolder(std::string_view name) const {
    if (!win32::isEntryName(name)) {
        setLastError(name.empty() ? ENOENT : EINVAL);
        return std::nullopt;
    }
    const std::string path = win32::inFolder(*this, name);
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::failWithSystemError(std::optional<ConfinedFolder>());
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        setLastError(ELOOP); // a link is never followed into a store
        return std::nullopt;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        setLastError(ENOTDIR);
        return std::nullopt;
    }
    // Its owner and access list, on a handle of the entry itself (a link swapped in is not followed).
    const win32::Handle entry(::CreateFileA(
        path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!entry.valid()) {
        return win32::failWithSystemError(std::optional<ConfinedFolder>());
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(entry.get(), &info)) {
        return win32::failWithSystemError(std::optional<ConfinedFolder>());
    }
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
        FILE_ATTRIBUTE_DIRECTORY) {
        setLastError((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? ELOOP : ENOTDIR);
        return std::nullopt;
    }
    const auto access = win32::OwnerOnlyAccess::forProcessUser();
    if (!access || !access->keepFolder(entry.get())) {
        return std::nullopt;
    }
    return open(NativePath(path), Missing::fail);
}

bool ConfinedFolder::createOwnFolder(std::string_view name) const {
    if (!win32::isEntryName(name)) {
        setLastError(name.empty() ? ENOENT : EINVAL);
        return false;
    }
    // Made with its own list, not the one its parent hands down (a drive root's lets users read).
    auto access = win32::OwnerOnlyAccess::forProcessUser();
    if (!access) {
        return false;
    }
    return ::CreateDirectoryA(win32::inFolder(*this, name).c_str(), access->attributes()) != 0 ||
           win32::failWithSystemError(false);
}

std::optional<ConfinedFolder> ConfinedFolder::duplicate() const {
    return open(NativePath(m_resolvedPath), Missing::fail);
}

std::optional<std::string> refusedLinkOn(std::string_view) {
    return std::nullopt; // links are the system's to follow here
}

} // namespace quarvel::platform
