#include "platform/FileStamp.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/posix/Nanoseconds.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace quarvel::platform {

namespace {

std::optional<FileStamp> stampAt(int folder, const char* name) {
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        setLastError(errno);
        return std::nullopt;
    }
    return FileStamp{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
                     S_ISREG(status.st_mode),
                     static_cast<std::int64_t>(status.st_size),
                     posix::nanosecondsOf(status.st_mtim),
                     posix::nanosecondsOf(status.st_ctim)};
}

} // namespace

std::optional<FileStamp> fileStamp(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        return fail(native.error().code, std::nullopt);
    }
    return stampAt(AT_FDCWD, native->c_str());
}

std::optional<FileStamp> fileStamp(const ConfinedFolder& folder, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        setLastError(EINVAL);
        return std::nullopt;
    }
    return stampAt(folder.descriptor(), std::string(name).c_str());
}

} // namespace quarvel::platform
