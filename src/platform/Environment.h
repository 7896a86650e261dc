// The process's environment as the C library's getenv reads it (the library reads its settings
// there).
#pragma once

namespace quarvel::platform {

// Sets the variable, replacing any value it had. False when the system refuses (an empty name
// or one holding '=', no memory).
bool setEnvironment(const char* name, const char* value);

} // namespace quarvel::platform
