// File status queries.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::platform {

// The last modification time of a file or folder (drive form or native), in seconds since 1970.
// Nothing when it cannot be examined: a missing drive or file, or a name that ends in a
// separator, which the system this was designed for refuses.
std::optional<std::int64_t> modificationTime(std::string_view path);

} // namespace quarvel::platform
