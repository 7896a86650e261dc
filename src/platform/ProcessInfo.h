// Ids of the running process and of the calling thread, as the system numbers them. Cheap: each
// thread asks the system once (and a child process made by fork asks afresh).
#pragma once

#include <cstdint>

namespace quarvel::platform {

std::uint32_t currentProcessId() noexcept;

// Unique among the live threads of the system; reused only after the thread ended.
std::uint32_t currentThreadId() noexcept;

} // namespace quarvel::platform
