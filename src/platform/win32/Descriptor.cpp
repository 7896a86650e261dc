// Descriptors here are the C runtime's (a handle inside each); closing one closes its handle.
#include "platform/Descriptor.h"

#include "platform/LastError.h"

#include <cerrno>
#include <io.h>

namespace quarvel::platform {

void closeDescriptor(int fd) noexcept {
    const int savedErrno = errno;
    const int savedLast = lastError();
    ::_close(fd);
    errno = savedErrno;
    setLastError(savedLast);
}

bool closeDescriptorChecked(int fd) noexcept {
    return ::_close(fd) == 0;
}

} // namespace quarvel::platform
