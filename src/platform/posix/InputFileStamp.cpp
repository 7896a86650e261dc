#include "platform/InputFileStamp.h"

#include "platform/LastError.h"
#include "platform/posix/Nanoseconds.h"

#include <cerrno>
#include <sys/stat.h>

namespace quarvel::platform {

namespace {

FileStamp stampOf(const struct stat& status) {
    return FileStamp{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
                     S_ISREG(status.st_mode),
                     static_cast<std::int64_t>(status.st_size),
                     posix::nanosecondsOf(status.st_mtim),
                     posix::nanosecondsOf(status.st_ctim)};
}

} // namespace

std::optional<FileStamp> fileStamp(const InputFile& file) {
    struct stat status {};
    if (!file.isOpen() || ::fstat(file.descriptor(), &status) != 0) {
        setLastError(file.isOpen() ? errno : EBADF);
        return std::nullopt;
    }
    return stampOf(status);
}

std::optional<FileStamp> followedFileStamp(const std::string& nativePath) {
    struct stat status {};
    if (::stat(nativePath.c_str(), &status) != 0) {
        setLastError(errno);
        return std::nullopt;
    }
    return stampOf(status);
}

} // namespace quarvel::platform
