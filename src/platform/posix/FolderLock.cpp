#include "platform/FolderLock.h"

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace quarvel::platform {

std::optional<FolderLock> FolderLock::lock(std::string_view folder) {
    const auto native = toNativePath(folder);
    if (!native) {
        setLastError(ENOENT);
        return std::nullopt;
    }
    const int fd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        setLastError(errno);
        return std::nullopt;
    }
    // flock belongs to the open folder description: another process, or another open of the
    // folder in this one, waits here until it is closed.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            setLastError(errno);
            ::close(fd);
            return std::nullopt;
        }
    }
    return FolderLock(fd);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FolderLock::~FolderLock() {
    if (m_fd >= 0) {
        ::close(m_fd); // releases the lock
    }
}

} // namespace quarvel::platform
