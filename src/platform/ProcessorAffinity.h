// Which logical processors the process may run on.
#pragma once

#include "platform/Result.h"

#include <cstdint>

namespace quarvel::platform {

// Restricts every thread of the process, present ones included, to the processors whose bits
// are set in the mask (bit n = logical processor n). An error, with nothing changed, when the
// mask is empty or names a processor the machine does not have or the process may not use.
Result<void> setProcessAffinityMask(std::uint64_t mask);

} // namespace quarvel::platform
