#include "platform/win32/WindowsError.h"

#include "platform/FileTimes.h"
#include "platform/win32/PathCalls.h"

#include <cerrno>

namespace quarvel::platform::win32 {

int errnoOf(DWORD code) noexcept {
    switch (code) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NO_MORE_FILES:
    case ERROR_NOT_READY:
        return ENOENT;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
        return EINVAL;
    case ERROR_TIMEOUT:
    // Wait functions return this value directly, so a wait's result can be passed here as well as
    // a last-error code.
    case WAIT_TIMEOUT:
        return ETIMEDOUT;
    case ERROR_NOT_OWNER:
        return EPERM;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
        return ENOSYS;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    // An unlisted code still counts as a failure: only ERROR_SUCCESS gives 0.
    default:
        return EIO;
    }
}

Error systemFailure(const char* step, std::string_view path) {
    return failure(errnoOf(::GetLastError()), step, path);
}

HANDLE openForQuery(const std::string& path, bool followLinks) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!followLinks) {
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    return createFile(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, flags);
}

std::int64_t nanosecondsOfTicks(std::int64_t ticks) noexcept {
    return (ticks - kFileTimeUnixEpoch) * 100;
}

std::int64_t ticksOfNanoseconds(std::int64_t nanoseconds) noexcept {
    // Toward minus infinity, so that a time before 1970 keeps its order.
    std::int64_t hundreds = nanoseconds / 100;
    // Division truncates toward zero: -150 gives -1 with remainder -50 and is lowered to -2, while
    // -200 leaves no remainder and stays -2.
    if (nanoseconds % 100 < 0) {
        --hundreds;
    }
    return kFileTimeUnixEpoch + hundreds;
}

} // namespace quarvel::platform::win32
