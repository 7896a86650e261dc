#include "platform/InputFileStamp.h"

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

Result<FileStamp> fileStamp(const InputFile& file) {
    if (!file.isOpen()) {
        return failure(EBADF, "fstat");
    }
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) {
        return errnoFailure("fstat");
    }
    return stampOf(status);
}

Result<FileStamp> followedFileStamp(const std::string& nativePath) {
    struct stat status {};
    if (::stat(nativePath.c_str(), &status) != 0) {
        return errnoFailure("stat", nativePath);
    }
    return stampOf(status);
}

} // namespace quarvel::platform
