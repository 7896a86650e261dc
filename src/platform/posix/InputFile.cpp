#include "platform/InputFile.h"

#include "platform/Drives.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

InputFile::InputFile(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        m_notFound = true;
        return;
    }
    // Not blocking on a pipe without writer, nor taking a terminal as the controlling one; what is
    // not a regular file is refused before a read.
    m_fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
        m_notFound = errno == ENOENT || errno == ENOTDIR;
        return;
    }
    struct stat status {};
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_permissions = status.st_mode & 07777;
}

InputFile::~InputFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::optional<std::size_t> InputFile::read(void* data, std::size_t size) {
    if (m_fd < 0) {
        return std::nullopt;
    }
    for (;;) {
        const ssize_t got = ::read(m_fd, data, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

} // namespace quarvel::platform
