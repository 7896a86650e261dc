// How many threads the running process has, as the system lists them.
#pragma once

#include <cstddef>
#include <optional>

namespace quarvel::platform {

// Nothing when the system does not list them (no /proc here).
std::optional<std::size_t> processThreadCount();

} // namespace quarvel::platform
