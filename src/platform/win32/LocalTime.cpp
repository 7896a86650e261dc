/*
 * Turns seconds since the epoch into local calendar time; a time the runtime refuses gives
 * EOVERFLOW and a zeroed result.
 */
#include "platform/LocalTime.h"

#include <cerrno>
#include <ctime>

namespace quarvel::platform {

Result<void> localTime(std::int64_t seconds, std::tm& out) {
    out = std::tm{};
    const __time64_t time = seconds;
    if (::_localtime64_s(&out, &time) != 0) {
        out = std::tm{};
        return failure(EOVERFLOW, "_localtime64_s");
    }
    return {};
}

} // namespace quarvel::platform
