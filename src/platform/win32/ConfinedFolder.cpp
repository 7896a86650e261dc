// A folder opened as a handle (held as a C runtime descriptor), its missing folders created one by
// one. A link on the way (a reparse point) is followed only when the running user or the system's
// own accounts own it, the counterpart of root's and the user's own links elsewhere.
// Files here belong to accounts, whose access the folder's access list grants: a folder of the
// running user's own is owned by the process token's user, and its list grants that user alone
// (win32/OwnerOnlyAccess.h), so a second user of a drive gets no access to this user's store.
#include "platform/ConfinedFolder.h"

#include "platform/Drives.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/OwnerOnlyAccess.h"
#include "platform/win32/PathCalls.h"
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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Walks the folders of a path from the top down, creating the missing ones when asked, and
// refuses a link on the way that another account owns.
class Way {
public:
    explicit Way(std::string* refusedLink) : m_refusedLink(refusedLink) {}

    // Every folder before the path's last part, and the last part too when throughLast.
    Result<void> walk(const std::string& path, bool create, bool throughLast) {
        for (std::size_t at = 0; at < path.size() || (throughLast && at == path.size()); ++at) {
            if (at != path.size() && !isSeparator(path[at])) {
                continue;
            }
            const std::string prefix = path.substr(0, at);
            if (prefix.empty() || (prefix.size() == 2 && prefix[1] == ':') || isSeparator(prefix.back())) {
                continue; // a root, or a run of separators
            }
            if (create && !win32::createDirectory(prefix, nullptr) &&
                ::GetLastError() != ERROR_ALREADY_EXISTS) {
                return win32::systemFailure("CreateDirectoryW", prefix);
            }
            if (auto passed = mayPass(prefix); !passed) {
                return passed;
            }
            const DWORD attributes = win32::getFileAttributes(prefix);
            if (attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
                return failure(ENOTDIR, "GetFileAttributesW", prefix); // a file where a folder should be
            }
        }
        return {};
    }

    // Whether the entry at a path may be passed through: anything but a link, or a link whose
    // owner is trusted, read on a handle of the link itself. Wine shows a folder link only to a
    // path query, not on such a handle, so that is asked too. An entry that is no link and cannot
    // be opened is left for the open that follows to report.
    Result<void> mayPass(const std::string& path) {
        const DWORD attributes = win32::getFileAttributes(path);
        const win32::Handle entry(
            win32::createFile(path, READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
        BY_HANDLE_FILE_INFORMATION info{};
        const bool link =
            (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) ||
            (entry.valid() && ::GetFileInformationByHandle(entry.get(), &info) &&
             (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
        if (!link) {
            return {};
        }
        if (!entry.valid()) {
            return win32::systemFailure("CreateFileW", path);
        }
        if (!m_access) {
            auto access = win32::OwnerOnlyAccess::forProcessUser();
            if (!access) {
                return std::move(access).error();
            }
            m_access = std::move(*access);
        }
        auto trusted = m_access->trustsOwnerOf(entry.get());
        if (!trusted) {
            return std::move(trusted).error();
        }
        if (!*trusted) {
            if (m_refusedLink != nullptr) {
                *m_refusedLink = path;
            }
            return failure(ELOOP, "GetSecurityInfo", path);
        }
        return {};
    }

private:
    std::string* m_refusedLink;
    std::optional<win32::OwnerOnlyAccess> m_access; // read at the first link met
};

} // namespace

// Texts are native paths here: a path text is walked as it is written, once toNativePath takes it.
Result<ConfinedFolder> ConfinedFolder::open(const NativePath& folder, Missing missing,
                                            std::string* refusedLink) {
    if (!folder) {
        return failure(folder.error(), "toNativePath");
    }
    const std::string& path = *folder;
    if (path.empty()) {
        return failure(ENOENT, "CreateFileW", path);
    }
    if (path.find('\0') != std::string::npos) {
        return failure(EINVAL, "CreateFileW", path);
    }
    if (auto walked = Way(refusedLink).walk(path, missing == Missing::create, true); !walked) {
        return std::move(walked).error();
    }
    // Held without sharing deletion, the folder can be neither renamed nor removed while it is
    // held (nor can a folder above it, on NTFS), so its path goes on naming it: the entries named
    // by that path are its own.
    win32::Handle handle(win32::createFile(path, FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS));
    if (!handle.valid()) {
        return win32::systemFailure("CreateFileW", path);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) {
        return win32::systemFailure("GetFileInformationByHandle", path);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return failure(ENOTDIR, "GetFileInformationByHandle", path);
    }
    auto resolved = win32::resolvedNativePath(path);
    if (!resolved) {
        return std::move(resolved).error();
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_RDONLY);
    if (fd < 0) {
        return failure(EMFILE, "_open_osfhandle", path);
    }
    handle.release();
    return ConfinedFolder(fd, std::move(*resolved));
}

Result<ConfinedFolder::Entry> ConfinedFolder::openEntry(const NativePath& path, bool followLink,
                                                        std::string* refusedLink) {
    if (!path) {
        return failure(path.error(), "toNativePath");
    }
    std::string text = *path;
    if (text.find('\0') != std::string::npos) {
        return failure(EINVAL, "CreateFileW", text);
    }
    if (followLink) {
        // What the path leads to, when it leads anywhere; a missing entry keeps its own name.
        const DWORD attributes = win32::getFileAttributes(text);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            if (auto walked = Way(refusedLink).walk(text, false, true); !walked) {
                return std::move(walked).error();
            }
            auto resolved = win32::resolvedNativePath(text);
            if (!resolved) {
                return std::move(resolved).error();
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
        return failure(text.empty() ? ENOENT : EISDIR, "CreateFileW", text);
    }
    std::string folder = text.substr(0, text.size() - name.size());
    if (folder.empty()) {
        folder = ".";
    } else if (folder.size() > 1 && isSeparator(folder.back()) && !(folder.size() == 3 && folder[1] == ':')) {
        folder.pop_back(); // a root keeps its separator
    }
    auto opened = open(NativePath(std::move(folder)), Missing::fail, refusedLink);
    if (!opened) {
        return std::move(opened).error();
    }
    return Entry{std::move(*opened), std::move(name)};
}

Result<ConfinedFolder> ConfinedFolder::openOwnFolder(std::string_view name) const {
    if (!win32::isEntryName(name)) {
        return failure(name.empty() ? ENOENT : EINVAL, "CreateFileW", name);
    }
    const std::string path = win32::inFolder(*this, name);
    const DWORD attributes = win32::getFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesW", path);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return failure(ELOOP, "GetFileAttributesW", path); // a link is never followed into a store
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return failure(ENOTDIR, "GetFileAttributesW", path);
    }
    // Its owner and access list, on a handle of the entry itself (a link swapped in is not followed).
    const win32::Handle entry(
        win32::createFile(path, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!entry.valid()) {
        return win32::systemFailure("CreateFileW", path);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(entry.get(), &info)) {
        return win32::systemFailure("GetFileInformationByHandle", path);
    }
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) !=
        FILE_ATTRIBUTE_DIRECTORY) {
        return failure((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? ELOOP : ENOTDIR,
                       "GetFileInformationByHandle", path);
    }
    auto access = win32::OwnerOnlyAccess::forProcessUser();
    if (!access) {
        return std::move(access).error();
    }
    if (auto kept = access->keepFolder(entry.get()); !kept) {
        return std::move(kept).error();
    }
    return open(NativePath(path), Missing::fail);
}

Result<void> ConfinedFolder::createOwnFolder(std::string_view name) const {
    if (!win32::isEntryName(name)) {
        return failure(name.empty() ? ENOENT : EINVAL, "CreateDirectoryW", name);
    }
    // Made with its own list, not the one its parent hands down (a drive root's lets users read).
    auto access = win32::OwnerOnlyAccess::forProcessUser();
    if (!access) {
        return std::move(access).error();
    }
    const std::string path = win32::inFolder(*this, name);
    if (!win32::createDirectory(path, access->attributes())) {
        return win32::systemFailure("CreateDirectoryW", path);
    }
    return {};
}

bool ConfinedFolder::isRemoved() const {
    FILE_STANDARD_INFO info{};
    return ::GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(::_get_osfhandle(m_fd.get())),
                                          FileStandardInfo, &info, sizeof info) &&
           info.DeletePending;
}

Result<void> ConfinedFolder::flush() const {
    // A folder handle flushes with write access; where the system does not give that, or has
    // nothing to flush for a folder, its own journal orders the folder's entries.
    win32::Handle folder(win32::createFile(m_resolvedPath, GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS));
    if (!folder.valid() || !::FlushFileBuffers(folder.get())) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_ACCESS_DENIED || code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED ||
            code == ERROR_INVALID_PARAMETER || code == ERROR_INVALID_HANDLE) {
            return {};
        }
        return failure(win32::errnoOf(code), "FlushFileBuffers", m_resolvedPath);
    }
    return {};
}

Result<ConfinedFolder> ConfinedFolder::duplicate() const {
    return open(NativePath(m_resolvedPath), Missing::fail);
}

std::optional<std::string> refusedLinkOn(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native || native->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const auto cut = native->find_last_of("\\/");
    std::string refused;
    // Only the link it names counts: any other failure of the walk means no refused link.
    static_cast<void>(Way(&refused).walk(native->substr(0, cut == std::string::npos ? 0 : cut), false, true));
    if (refused.empty()) {
        return std::nullopt;
    }
    return refused;
}

} // namespace quarvel::platform
