// The process console.
#pragma once

#include "platform/Result.h"

namespace quarvel::platform {

// Gives the process a console of its own and points standard output at it. An error when the
// process has one already or none can be made; standard output is then left alone. This system
// has no consoles to allocate: always ENOSYS.
Result<void> allocateConsole();

// Gives back a console allocateConsole made.
void releaseConsole();

} // namespace quarvel::platform
