// Descriptors here are the C runtime's (a handle inside each); closing one closes its handle. A
// folder lock's descriptor stands for a lock the process holds: closing it gives the lock back.
#include "platform/Descriptor.h"

#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <io.h>
#include <map>
#include <mutex>
#include <utility>

namespace quarvel::platform {
namespace {

struct HeldReleases {
    std::mutex guard;
    std::map<int, std::function<void()>> byDescriptor;
};

HeldReleases& heldReleases() {
    static HeldReleases held;
    return held;
}

// What closing a descriptor gives back, taken out of the table; empty for any other descriptor.
std::function<void()> takeRelease(int fd) {
    HeldReleases& held = heldReleases();
    const std::lock_guard lock(held.guard);
    const auto it = held.byDescriptor.find(fd);
    if (it == held.byDescriptor.end()) {
        return {};
    }
    std::function<void()> release = std::move(it->second);
    held.byDescriptor.erase(it);
    return release;
}

bool closeOne(int fd) {
    if (const auto release = takeRelease(fd)) {
        release();
    }
    return ::_close(fd) == 0;
}

} // namespace

namespace win32 {

int descriptorReleasing(std::function<void()> release) {
    // A descriptor of the null device: a number of the runtime's that nothing else holds.
    const int fd = ::_open("NUL", _O_RDONLY | _O_NOINHERIT);
    if (fd < 0) {
        return -1;
    }
    HeldReleases& held = heldReleases();
    const std::lock_guard lock(held.guard);
    held.byDescriptor[fd] = std::move(release);
    return fd;
}

} // namespace win32

void closeDescriptor(int fd) noexcept {
    const int saved = errno;
    closeOne(fd);
    errno = saved;
}

bool closeDescriptorChecked(int fd) noexcept {
    return closeOne(fd);
}

} // namespace quarvel::platform
