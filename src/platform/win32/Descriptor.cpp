// Descriptors here are the C runtime's (a handle inside each); closing one closes its handle. A
// folder lock's descriptor stands for a mutex the process holds: closing it gives the mutex back.
#include "platform/Descriptor.h"

#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <map>
#include <mutex>

namespace quarvel::platform {
namespace {

struct HeldMutexes {
    std::mutex guard;
    std::map<int, HANDLE> byDescriptor;
};

HeldMutexes& heldMutexes() {
    static HeldMutexes held;
    return held;
}

// The mutex a descriptor stands for, taken out of the table; null for any other descriptor.
HANDLE takeMutex(int fd) {
    HeldMutexes& held = heldMutexes();
    const std::lock_guard lock(held.guard);
    const auto it = held.byDescriptor.find(fd);
    if (it == held.byDescriptor.end()) {
        return nullptr;
    }
    const HANDLE mutex = it->second;
    held.byDescriptor.erase(it);
    return mutex;
}

bool closeOne(int fd) {
    if (const HANDLE mutex = takeMutex(fd)) {
        ::ReleaseMutex(mutex);
        ::CloseHandle(mutex);
    }
    return ::_close(fd) == 0;
}

} // namespace

namespace win32 {

int descriptorForMutex(HANDLE mutex) {
    // A descriptor of the null device: a number of the runtime's that nothing else holds.
    const int fd = ::_open("NUL", _O_RDONLY | _O_NOINHERIT);
    if (fd < 0) {
        return -1;
    }
    HeldMutexes& held = heldMutexes();
    const std::lock_guard lock(held.guard);
    held.byDescriptor[fd] = mutex;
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
