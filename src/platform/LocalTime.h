// Local time of the calendar, safe to call from any thread.
#pragma once

#include <cstdint>
#include <ctime>

namespace quarvel::platform {

// The local time (time zone of the process) of seconds since 1970-01-01 UTC. False when the
// time cannot be represented; `out` is then all zero.
bool localTime(std::int64_t seconds, std::tm& out);

} // namespace quarvel::platform
