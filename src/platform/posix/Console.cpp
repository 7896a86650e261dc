// Processes here have no console of their own to allocate; standard output stays where it is.
#include "platform/Console.h"

namespace quarvel::platform {

bool allocateConsole() {
    return false;
}

void releaseConsole() {}

} // namespace quarvel::platform
