/*
 * Milliseconds since system start, wrapping to 0 after about 49.7 days.
 */
#include "platform/Clock.h"

#include <windows.h>

namespace quarvel::platform {

std::uint32_t tickCount() noexcept {
    return ::GetTickCount();
}

} // namespace quarvel::platform
