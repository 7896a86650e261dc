// File descriptors for the POSIX implementation: the layer's owner of one, and the retry of
// system calls that a signal interrupted (EINTR).
#pragma once

#include "platform/Descriptor.h"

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

// The layer's descriptor owner (platform/Descriptor.h), closed with the calls of Descriptor.cpp.
using platform::Descriptor;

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
