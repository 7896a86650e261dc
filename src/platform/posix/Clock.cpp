#include "platform/Clock.h"

#include <time.h>

namespace quarvel::platform {

std::uint32_t tickCount() noexcept {
    // The boot-time clock keeps counting while the system is suspended, as a tick count does.
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return tickCountAt(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

} // namespace quarvel::platform
