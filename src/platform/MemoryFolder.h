// A folder whose files live in memory (a memory file system), for short-lived scratch files that
// are made and removed so often that a disk file system's bookkeeping would dominate their cost.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::platform {

// A native folder on a memory file system that the process may create files and folders in,
// that no other user can remove or rename them from (it is the process's own and closed to
// others, or it carries the restricted-deletion bit), and that has at least room bytes free.
// An error where there is none: a system without such a file system, or
// one that is full, closed to the process or too small. On Windows, which offers no memory file
// system of its own, there is none.
Result<std::string> memoryFolderWithRoom(std::uint64_t room);

} // namespace quarvel::platform
