#include "platform/FileTimes.h"

#include "platform/Drives.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace quarvel::platform {

Result<std::int64_t> fileCreationFileTime(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    struct statx status {};
    if (::statx(AT_FDCWD, native->c_str(), 0, STATX_BTIME | STATX_MTIME, &status) != 0) {
        return errnoFailure("statx", path);
    }
    const statx_timestamp& time = (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime;
    return toFileTime(time.tv_sec, time.tv_nsec);
}

} // namespace quarvel::platform
