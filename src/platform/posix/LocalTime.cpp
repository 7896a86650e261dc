#include "platform/LocalTime.h"

#include <ctime>
#include <limits>

namespace quarvel::platform {

bool localTime(std::int64_t seconds, std::tm& out) {
    out = std::tm{};
    if (seconds < std::numeric_limits<std::time_t>::min() ||
        seconds > std::numeric_limits<std::time_t>::max()) {
        return false;
    }
    const std::time_t time = static_cast<std::time_t>(seconds);
    if (::localtime_r(&time, &out) == nullptr) {
        out = std::tm{};
        return false;
    }
    return true;
}

} // namespace quarvel::platform
