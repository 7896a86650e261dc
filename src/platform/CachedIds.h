// The ids of the running process and of the calling thread, remembered per thread. Asking the
// system is a call into the kernel each time, and every log line shows both. A child process
// made by fork asks afresh.
#pragma once

#include <cstdint>

namespace quarvel::platform {

// The same values as currentProcessId and currentThreadId (ProcessInfo.h).
std::uint32_t cachedProcessId() noexcept;
std::uint32_t cachedThreadId() noexcept;

} // namespace quarvel::platform
