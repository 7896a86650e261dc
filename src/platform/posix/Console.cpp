// Processes here have no console of their own to allocate; standard output stays where it is.
#include "platform/Console.h"

#include <cerrno>

namespace quarvel::platform {

Result<void> allocateConsole() {
    return failure(ENOSYS, "allocateConsole");
}

void releaseConsole() {}

} // namespace quarvel::platform
