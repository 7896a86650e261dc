// Processes here have no console of their own to allocate; standard output stays where it is.
#include "platform/Console.h"

#include "platform/LastError.h"

#include <cerrno>

namespace quarvel::platform {

bool allocateConsole() {
    setLastError(ENOSYS);
    return false;
}

void releaseConsole() {}

} // namespace quarvel::platform
