// File times as the system's own file time: 100 ns ticks since 1601-01-01 00:00:00 UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::platform {

// 1970-01-01 00:00:00 UTC as a file time.
inline constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000;

// The creation time of a file or folder (a path text): its birth time where the file system keeps
// one, else its modification time. Nothing when the path is not found.
std::optional<std::int64_t> fileCreationFileTime(std::string_view path);

} // namespace quarvel::platform
