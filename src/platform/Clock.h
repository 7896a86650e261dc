// The millisecond tick count: a 32-bit counter that wraps to 0 every 2^32 ms (about 49.7 days).
#pragma once

#include <chrono>
#include <cstdint>

namespace quarvel::platform {

// Milliseconds since the system started, including time spent suspended, modulo 2^32.
// Never goes back except by wrapping; unaffected by changes of the wall clock.
std::uint32_t tickCount() noexcept;

// The tick count that belongs to a time since start: the whole milliseconds modulo 2^32.
constexpr std::uint32_t tickCountAt(std::chrono::nanoseconds sinceStart) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count()));
}

} // namespace quarvel::platform
