// How many threads the running process has, as the system lists them.
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <optional>

namespace quarvel::platform {

// An error when the system does not list them (no /proc here).
Result<std::size_t> processThreadCount();

} // namespace quarvel::platform
