#include "platform/FileStamp.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/posix/Nanoseconds.h"

#include <cerrno>
#include <sys/stat.h>

namespace quarvel::platform {

std::optional<FileStamp> fileStamp(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        return std::nullopt;
    }
    struct stat status {};
    if (::lstat(native->c_str(), &status) != 0) {
        setLastError(errno);
        return std::nullopt;
    }
    return FileStamp{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
                     S_ISREG(status.st_mode),
                     static_cast<std::int64_t>(status.st_size),
                     posix::nanosecondsOf(status.st_mtim),
                     posix::nanosecondsOf(status.st_ctim)};
}

} // namespace quarvel::platform
