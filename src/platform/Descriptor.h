// The owner of one open descriptor of the system's file interface: move-only, it closes what it
// holds when it goes or takes another, so that no early return leaks one. Every class of the
// layer that holds a descriptor holds it in one of these.
#pragma once

#include <utility>

namespace quarvel::platform {

// Closes fd, leaving errno as it was, so that a failure read from errno before it is still the one
// reported. (Implemented with the system calls.)
void closeDescriptor(int fd) noexcept;
// Closes fd and says whether the system reported an error on closing (errno then set).
bool closeDescriptorChecked(int fd) noexcept;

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

    // Closes the descriptor held (keeping errno) and holds fd instead.
    void reset(int fd = -1) noexcept {
        if (m_fd >= 0) {
            closeDescriptor(m_fd);
        }
        m_fd = fd;
    }

    // Closes now and says whether the system reported an error on closing (errno then set);
    // the descriptor is gone either way, so this is never retried.
    bool close() noexcept { return m_fd < 0 || closeDescriptorChecked(release()); }

private:
    int m_fd = -1;
};

} // namespace quarvel::platform
