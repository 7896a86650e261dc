/*
 * Sets an environment variable, replacing any existing value; failure passes setenv's errno to
 * fail().
 */
#include "platform/Environment.h"

#include "platform/LastError.h"

#include <cerrno>
#include <cstdlib>

namespace quarvel::platform {

bool setEnvironment(const char* name, const char* value) {
    return ::setenv(name, value, 1) == 0 || fail(errno);
}

} // namespace quarvel::platform
