// The C runtime's environment (_putenv_s), the one getenv reads in every module of the process.
#include "platform/Environment.h"

#include "platform/LastError.h"

#include <cstdlib>

namespace quarvel::platform {

bool setEnvironment(const char* name, const char* value) {
    const errno_t code = ::_putenv_s(name, value);
    return code == 0 || fail(code);
}

} // namespace quarvel::platform
