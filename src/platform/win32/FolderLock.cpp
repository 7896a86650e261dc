// A folder is locked through a mutex of the session named after the folder's identity (volume
// and file index), whatever path reached it. The system abandons the mutex when its holder
// ends, and the next waiter takes it.
#include "platform/FolderLock.h"

#include "platform/Drives.h"
#include "platform/FileIdentity.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <windows.h>

namespace quarvel::platform {
namespace {

// A descriptor standing for the folder's mutex once held, or why it is not: EWOULDBLOCK when
// another holder keeps it past waitMs.
Result<int> lockNamed(const std::string& path, DWORD waitMs) {
    auto identity = fileIdentity(path);
    if (!identity) {
        return std::move(identity).error();
    }
    char name[96];
    std::snprintf(name, sizeof name, "Local\\quarvel-folder-%016llx-%016llx",
                  static_cast<unsigned long long>(identity->device),
                  static_cast<unsigned long long>(identity->file));
    win32::Handle mutex(::CreateMutexA(nullptr, FALSE, name));
    if (!mutex.valid()) {
        return win32::systemFailure("CreateMutexA", path);
    }
    const DWORD waited = ::WaitForSingleObject(mutex.get(), waitMs);
    if (waited == WAIT_TIMEOUT) {
        return failure(EWOULDBLOCK, "WaitForSingleObject", path);
    }
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        return win32::systemFailure("WaitForSingleObject", path);
    }
    const int fd = win32::descriptorForMutex(mutex.get());
    if (fd < 0) {
        ::ReleaseMutex(mutex.get());
        return failure(EMFILE, "_open_osfhandle", path);
    }
    mutex.release();
    return fd;
}

} // namespace

Result<FolderLock> FolderLock::lock(std::string_view folder) {
    auto native = toNativePath(folder);
    if (!native) {
        return std::move(native).error();
    }
    const std::string& path = *native;
    if (path.empty() || (::GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return failure(
            path.empty() || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? ENOENT : ENOTDIR,
            "GetFileAttributesA", folder);
    }
    auto fd = lockNamed(path, INFINITE);
    if (!fd) {
        return std::move(fd).error();
    }
    return FolderLock(Descriptor(*fd));
}

// The folder opened already is named by the path it was reached by; its handle keeps that path
// from naming another folder meanwhile.
Result<FolderLock> FolderLock::lock(const ConfinedFolder& folder) {
    auto fd = lockNamed(folder.resolvedPath(), INFINITE);
    if (!fd) {
        return std::move(fd).error();
    }
    return FolderLock(Descriptor(*fd));
}

Result<FolderLock> FolderLock::tryLock(const ConfinedFolder& folder) {
    auto fd = lockNamed(folder.resolvedPath(), 0);
    if (!fd) {
        return std::move(fd).error();
    }
    return FolderLock(Descriptor(*fd));
}

} // namespace quarvel::platform
