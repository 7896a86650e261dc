// Local time of the calendar, safe to call from any thread.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <ctime>

namespace quarvel::platform {

// The local time (time zone of the process) of seconds since 1970-01-01 UTC. EOVERFLOW when
// the time cannot be represented; `out` is then all zero.
Result<void> localTime(std::int64_t seconds, std::tm& out);

} // namespace quarvel::platform
