// Whole folder trees: creating a folder with every missing folder above it, and removing a path
// with everything below it. Paths are drive form or native.
#pragma once

#include "platform/Result.h"

#include <string_view>

namespace quarvel::platform {

// Creates the folder and every missing one above it (mode 0777 before the umask). True when a
// folder stands at the path at the end, one that stood there already included; else an error:
// ENOENT for a missing drive, EINVAL for an empty path, EEXIST or ENOTDIR when something else is in
// the way, EACCES, ...
Result<void> createDirectories(std::string_view path);

// Removes the path and, for a folder, everything in it; links are removed, never followed. True
// when nothing stands at the path at the end (a missing path is no failure).
Result<void> removeTree(std::string_view path);

} // namespace quarvel::platform
