/*
 * Turns seconds since the epoch into local calendar time; a failed conversion leaves a zeroed
 * result and EOVERFLOW as last error.
 */
#include "platform/LocalTime.h"

#include "platform/LastError.h"

#include <cerrno>
#include <ctime>

namespace quarvel::platform {

bool localTime(std::int64_t seconds, std::tm& out) {
    out = std::tm{};
    const __time64_t time = seconds;
    if (::_localtime64_s(&out, &time) != 0) {
        setLastError(EOVERFLOW);
        out = std::tm{};
        return false;
    }
    return true;
}

} // namespace quarvel::platform
