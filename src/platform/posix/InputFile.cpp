#include "platform/InputFile.h"

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

// A sequential reader keeps this much asked for ahead of it, in steps of half that.
constexpr std::uint64_t kReadAhead = 16 << 20;

} // namespace

InputFile::InputFile(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        m_notFound = true;
        setLastError(ENOENT);
        return;
    }
    // Not blocking on a pipe without writer, nor taking a terminal as the controlling one; what is
    // not a regular file is refused before a read.
    m_fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
        m_notFound = errno == ENOENT || errno == ENOTDIR;
        setLastError(errno);
        return;
    }
    struct stat status {};
    int error = 0;
    if (::fstat(m_fd, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL; // a folder, a pipe, a device, a socket
    } else if (::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = errno;
    }
    if (error != 0) {
        setLastError(error);
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = static_cast<std::uint64_t>(status.st_size);
    m_permissions = status.st_mode & 07777;
    m_owner = status.st_uid;
    m_group = status.st_gid;
    m_modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    m_identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

InputFile::~InputFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void InputFile::expectSequentialReading() {
    if (m_fd >= 0) {
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        m_sequential = true;
    }
}

std::optional<std::size_t> InputFile::read(void* data, std::size_t size) {
    if (m_fd < 0) {
        return std::nullopt;
    }
    if (m_sequential && m_requestedTo < m_size && m_position + kReadAhead > m_requestedTo) {
        ::posix_fadvise(m_fd, static_cast<off_t>(m_requestedTo), kReadAhead / 2, POSIX_FADV_WILLNEED);
        m_requestedTo += kReadAhead / 2;
    }
    for (;;) {
        const ssize_t got = ::read(m_fd, data, size);
        if (got >= 0) {
            m_position += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            setLastError(errno);
            return std::nullopt;
        }
    }
}

} // namespace quarvel::platform
