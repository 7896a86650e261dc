#include "platform/LocalTime.h"

#include <cerrno>
#include <ctime>
#include <limits>
#include <time.h>

namespace quarvel::platform {

namespace {

// The time zone as the C library last read it (tzset sets these): a cached conversion is good
// only while they stay as they were.
struct ZoneState {
    long offset = 0;
    int daylight = 0;
    const char* standardName = nullptr;
    const char* daylightName = nullptr;

    static ZoneState current() noexcept { return {::timezone, ::daylight, ::tzname[0], ::tzname[1]}; }
    bool operator==(const ZoneState&) const = default;
};

// Loggers convert the same second many times over; the last conversion of each thread is kept.
struct LastConversion {
    bool valid = false;
    std::time_t seconds = 0;
    ZoneState zone;
    std::tm local{};
};

thread_local LastConversion t_last;

} // namespace

Result<void> localTime(std::int64_t seconds, std::tm& out) {
    out = std::tm{};
    if (seconds < std::numeric_limits<std::time_t>::min() ||
        seconds > std::numeric_limits<std::time_t>::max()) {
        return failure(EOVERFLOW, "localtime_r");
    }
    const std::time_t time = static_cast<std::time_t>(seconds);
    LastConversion& last = t_last;
    if (last.valid && last.seconds == time && last.zone == ZoneState::current()) {
        out = last.local;
        return {};
    }
    if (::localtime_r(&time, &out) == nullptr) {
        out = std::tm{};
        return failure(EOVERFLOW, "localtime_r");
    }
    // Read after the conversion, which sets up the zone on first use.
    last = {true, time, ZoneState::current(), out};
    return {};
}

} // namespace quarvel::platform
