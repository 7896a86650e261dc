/*
 * Keeps one error code per thread, so access needs no lock.
 */
#include "platform/LastError.h"

#include <cerrno>

namespace quarvel::platform {

namespace {
thread_local int t_lastError = 0;
}

int lastError() noexcept {
    // Reading does not clear the code.
    return t_lastError;
}

void setLastError(int code) noexcept {
    t_lastError = code;
}

} // namespace quarvel::platform
