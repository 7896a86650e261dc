// The process's environment as the C library's getenv reads it (the library reads its settings
// there).
#pragma once

#include "platform/Result.h"

namespace quarvel::platform {

// Sets the variable, replacing any value it had. An error when the system refuses (an empty name
// or one holding '=', no memory).
Result<void> setEnvironment(const char* name, const char* value);

} // namespace quarvel::platform
