/*
 * Takes a file's stamp from its status, through an open descriptor or by path, with posix::stampOf
 * converting both alike.
 */
#include "platform/InputFileStamp.h"

#include "platform/posix/StatusStamp.h"

#include <cerrno>
#include <sys/stat.h>

namespace quarvel::platform {

Result<FileStamp> fileStamp(const InputFile& file) {
    if (!file.isOpen()) {
        return failure(EBADF, "fstat");
    }
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0) {
        return errnoFailure("fstat");
    }
    return posix::stampOf(status);
}

// stat follows links, so a link gives its target's stamp and a dangling one an error.
Result<FileStamp> followedFileStamp(const std::string& nativePath) {
    struct stat status {};
    if (::stat(nativePath.c_str(), &status) != 0) {
        return errnoFailure("stat", nativePath);
    }
    return posix::stampOf(status);
}

} // namespace quarvel::platform
