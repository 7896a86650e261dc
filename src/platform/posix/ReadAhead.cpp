#include "platform/ReadAhead.h"

#include "platform/LastError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

std::int64_t readAhead(const std::string& nativePath, std::uint64_t maxBytes) {
    // Looked at before opening: opening a pipe or a device can have effects of its own.
    struct stat status {};
    if (::stat(nativePath.c_str(), &status) != 0) {
        setLastError(errno);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        setLastError(EINVAL);
        return -1;
    }
    const auto bytes = std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), maxBytes);
    if (bytes == 0) {
        return 0;
    }
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        setLastError(errno);
        return -1;
    }
    // The pages are only read into the page cache: no access time changes, no position moves.
    const int error = ::posix_fadvise(fd, 0, static_cast<off_t>(bytes), POSIX_FADV_WILLNEED);
    ::close(fd);
    if (error != 0) {
        setLastError(error);
        return -1;
    }
    return static_cast<std::int64_t>(bytes);
}

std::optional<std::uint64_t> threadBlocksRead() {
    // Without the kernel's I/O accounting (which /proc/self/io shows) the count stays 0.
    static const bool counted = ::access("/proc/self/io", F_OK) == 0;
    if (!counted) {
        setLastError(ENOSYS);
        return std::nullopt;
    }
    struct rusage usage {};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0) {
        setLastError(errno);
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(usage.ru_inblock);
}

} // namespace quarvel::platform
