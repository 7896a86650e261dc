// A folder opened as a handle (held as a C runtime descriptor), its missing folders created one by
// one. Links on the way are the system's to follow: a folder is reached as the system resolves it.
#include "platform/ConfinedFolder.h"

#include "platform/FileIdentity.h"
#include "platform/LastError.h"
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

std::optional<ConfinedFolder> ConfinedFolder::open(std::string_view folder, Missing missing, std::string*) {
    const std::string path(folder);
    if (path.empty()) {
        setLastError(ENOENT);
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
    auto resolved = platform::resolvedPath(path);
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

std::optional<ConfinedFolder> ConfinedFolder::duplicate() const {
    return open(m_resolvedPath, Missing::fail);
}

std::optional<std::string> refusedLinkOn(std::string_view) {
    return std::nullopt; // links are the system's to follow here
}

} // namespace quarvel::platform
