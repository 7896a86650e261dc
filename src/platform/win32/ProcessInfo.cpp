/*
 * Passes on the system's numbers for the calling process and thread, which may be reused after
 * they end.
 */
#include "platform/ProcessInfo.h"

#include <windows.h>

namespace quarvel::platform {

std::uint32_t currentProcessId() noexcept {
    return ::GetCurrentProcessId();
}

std::uint32_t currentThreadId() noexcept {
    return ::GetCurrentThreadId();
}

} // namespace quarvel::platform
