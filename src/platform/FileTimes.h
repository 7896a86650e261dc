// File times as the system's own file time: 100 ns ticks since 1601-01-01 00:00:00 UTC.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::platform {

// 1970-01-01 00:00:00 UTC as a file time.
inline constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000;

// A time in seconds and nanoseconds since 1970 as a file time.
constexpr std::int64_t toFileTime(std::int64_t seconds, std::uint32_t nanoseconds) {
    return kFileTimeUnixEpoch + seconds * 10'000'000 + nanoseconds / 100;
}

// The creation time of a file or folder (a path text): its birth time where the file system keeps
// one, else its modification time. An error when the path is not found.
Result<std::int64_t> fileCreationFileTime(std::string_view path);

} // namespace quarvel::platform
