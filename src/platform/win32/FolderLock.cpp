// A folder is locked through a mutex of the session named after the folder's identity (volume
// and file index), whatever path reached it. The system abandons the mutex when its holder
// ends, and the next waiter takes it.
#include "platform/FolderLock.h"

#include "platform/FileIdentity.h"
#include "platform/LastError.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <windows.h>

namespace quarvel::platform {

std::optional<FolderLock> FolderLock::lock(std::string_view folder) {
    const std::string path(folder);
    if (path.empty() || (::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        setLastError(path.empty() || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? ENOENT
                                                                                                   : ENOTDIR);
        return std::nullopt;
    }
    const auto identity = fileIdentity(path);
    if (!identity) {
        return std::nullopt;
    }
    char name[96];
    std::snprintf(name, sizeof name, "Local\\quarvel-folder-%016llx-%016llx",
                  static_cast<unsigned long long>(identity->device),
                  static_cast<unsigned long long>(identity->file));
    win32::Handle mutex(::CreateMutexA(nullptr, FALSE, name));
    if (!mutex.valid()) {
        return win32::failWithSystemError(std::optional<FolderLock>());
    }
    const DWORD waited = ::WaitForSingleObject(mutex.get(), INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        return win32::failWithSystemError(std::optional<FolderLock>());
    }
    const int fd = win32::descriptorForMutex(mutex.get());
    if (fd < 0) {
        ::ReleaseMutex(mutex.get());
        setLastError(EMFILE);
        return std::nullopt;
    }
    mutex.release();
    return FolderLock(Descriptor(fd));
}

} // namespace quarvel::platform
