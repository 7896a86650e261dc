#include "platform/Environment.h"

#include <cerrno>
#include <cstdlib>

namespace quarvel::platform {

Result<void> setEnvironment(const char* name, const char* value) {
    if (::setenv(name, value, 1) != 0) {
        return errnoFailure("setenv", name);
    }
    return {};
}

} // namespace quarvel::platform
