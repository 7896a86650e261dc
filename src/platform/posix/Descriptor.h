// File descriptors for the POSIX implementation: an owner that closes its descriptor, and the
// retry of system calls that a signal interrupted (EINTR).
#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

namespace quarvel::platform::posix {

// Calls a system call again for as long as it fails with EINTR; gives its last result, errno
// as that call left it.
template <class Call> auto retryOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}

class Descriptor {
public:
    Descriptor() noexcept = default;
    explicit Descriptor(int fd) noexcept : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    int release() noexcept { return std::exchange(m_fd, -1); }

    // Closes the descriptor held (keeping errno, so that a failure before it is still reported)
    // and holds fd instead.
    void reset(int fd = -1) noexcept {
        if (m_fd >= 0) {
            const int saved = errno;
            ::close(m_fd);
            errno = saved;
        }
        m_fd = fd;
    }

    // Closes now and says whether the system reported an error on closing (errno then set);
    // the descriptor is gone either way, so this is never retried.
    bool close() noexcept { return m_fd < 0 || ::close(release()) == 0; }

private:
    int m_fd = -1;
};

// Writes every byte, going on after short and interrupted writes; false with errno set.
inline bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = retryOnInterrupt([&] { return ::write(fd, bytes, size); });
        if (written < 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// One read, retried when interrupted: the count read, 0 at the end, -1 with errno set.
inline ssize_t readSome(int fd, void* data, std::size_t size) {
    return retryOnInterrupt([&] { return ::read(fd, data, size); });
}

} // namespace quarvel::platform::posix
