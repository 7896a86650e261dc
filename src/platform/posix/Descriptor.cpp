#include "platform/Descriptor.h"

#include <cerrno>
#include <unistd.h>

namespace quarvel::platform {

void closeDescriptor(int fd) noexcept {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

bool closeDescriptorChecked(int fd) noexcept {
    return ::close(fd) == 0;
}

} // namespace quarvel::platform
