// The system's file times as one count of nanoseconds since 1970, and back.
#pragma once

#include <cstdint>
#include <ctime>

namespace quarvel::platform::posix {

inline constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

inline std::int64_t nanosecondsOf(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

inline timespec timespecOf(std::int64_t nanoseconds) {
    return {static_cast<time_t>(nanoseconds / kNanosecondsPerSecond),
            static_cast<long>(nanoseconds % kNanosecondsPerSecond)};
}

} // namespace quarvel::platform::posix
