// A folder is locked through a mutex of the session named after the folder's identity (volume
// and file index), whatever path reached it. The system abandons the mutex when its holder
// ends, and the next waiter takes it.
#include "platform/FolderLock.h"

#include "platform/Drives.h"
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
namespace {

// A descriptor standing for the folder's mutex once held (-1, with lastError(), when it is not):
// EWOULDBLOCK when another holder keeps it past waitMs.
int lockNamed(const std::string& path, DWORD waitMs) {
    const auto identity = fileIdentity(path);
    if (!identity) {
        return -1;
    }
    char name[96];
    std::snprintf(name, sizeof name, "Local\\quarvel-folder-%016llx-%016llx",
                  static_cast<unsigned long long>(identity->device),
                  static_cast<unsigned long long>(identity->file));
    win32::Handle mutex(::CreateMutexA(nullptr, FALSE, name));
    if (!mutex.valid()) {
        return win32::failWithSystemError(-1);
    }
    const DWORD waited = ::WaitForSingleObject(mutex.get(), waitMs);
    if (waited == WAIT_TIMEOUT) {
        setLastError(EWOULDBLOCK);
        return -1;
    }
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        return win32::failWithSystemError(-1);
    }
    const int fd = win32::descriptorForMutex(mutex.get());
    if (fd < 0) {
        ::ReleaseMutex(mutex.get());
        setLastError(EMFILE);
        return -1;
    }
    mutex.release();
    return fd;
}

} // namespace

std::optional<FolderLock> FolderLock::lock(std::string_view folder) {
    const auto native = toNativePath(folder);
    if (!native) {
        return fail(native.error().code, std::nullopt);
    }
    const std::string& path = *native;
    if (path.empty() || (::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        setLastError(path.empty() || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? ENOENT
                                                                                                   : ENOTDIR);
        return std::nullopt;
    }
    const int fd = lockNamed(path, INFINITE);
    if (fd < 0) {
        return std::nullopt;
    }
    return FolderLock(Descriptor(fd));
}

// The folder opened already is named by the path it was reached by; its handle keeps that path
// from naming another folder meanwhile.
std::optional<FolderLock> FolderLock::lock(const ConfinedFolder& folder) {
    const int fd = lockNamed(folder.resolvedPath(), INFINITE);
    if (fd < 0) {
        return std::nullopt;
    }
    return FolderLock(Descriptor(fd));
}

std::optional<FolderLock> FolderLock::tryLock(const ConfinedFolder& folder) {
    const int fd = lockNamed(folder.resolvedPath(), 0);
    if (fd < 0) {
        return std::nullopt;
    }
    return FolderLock(Descriptor(fd));
}

} // namespace quarvel::platform
