// The C runtime's environment (_putenv_s), the one getenv reads in every module of the process.
#include "platform/Environment.h"

#include <cstdlib>

namespace quarvel::platform {

Result<void> setEnvironment(const char* name, const char* value) {
    if (const errno_t code = ::_putenv_s(name, value); code != 0) {
        return failure(code, "_putenv_s", name);
    }
    return {};
}

} // namespace quarvel::platform
