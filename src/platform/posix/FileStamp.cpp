#include "platform/FileStamp.h"

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <sys/stat.h>

namespace quarvel::platform {

std::optional<FileStamp> fileStamp(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        setLastError(ENOENT);
        return std::nullopt;
    }
    struct stat status {};
    if (::lstat(native->c_str(), &status) != 0) {
        setLastError(errno);
        return std::nullopt;
    }
    const auto ns = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileStamp{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
                     S_ISREG(status.st_mode),
                     static_cast<std::int64_t>(status.st_size),
                     ns(status.st_mtim),
                     ns(status.st_ctim)};
}

} // namespace quarvel::platform
