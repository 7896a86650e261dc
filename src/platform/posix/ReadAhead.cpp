#include "platform/ReadAhead.h"

#include "platform/posix/Descriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

Result<std::int64_t> readAhead(const std::string& nativePath, std::uint64_t maxBytes) {
    // Looked at before opening: opening a pipe or a device can have effects of its own.
    struct stat status {};
    if (::stat(nativePath.c_str(), &status) != 0) {
        return errnoFailure("stat", nativePath);
    }
    if (!S_ISREG(status.st_mode)) {
        return failure(EINVAL, "open", nativePath);
    }
    const auto bytes = std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), maxBytes);
    if (bytes == 0) {
        return std::int64_t{0};
    }
    const posix::Descriptor fd(::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        return errnoFailure("open", nativePath);
    }
    // The pages are only read into the page cache: no access time changes, no position moves.
    const int error = ::posix_fadvise(fd.get(), 0, static_cast<off_t>(bytes), POSIX_FADV_WILLNEED);
    if (error != 0) {
        return failure(error, "posix_fadvise", nativePath);
    }
    return static_cast<std::int64_t>(bytes);
}

Result<std::uint64_t> threadBlocksRead() {
    // Without the kernel's I/O accounting (which /proc/self/io shows) the count stays 0.
    static const bool counted = ::access("/proc/self/io", F_OK) == 0;
    if (!counted) {
        return failure(ENOSYS, "getrusage", "/proc/self/io");
    }
    struct rusage usage {};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0) {
        return errnoFailure("getrusage");
    }
    return static_cast<std::uint64_t>(usage.ru_inblock);
}

} // namespace quarvel::platform
