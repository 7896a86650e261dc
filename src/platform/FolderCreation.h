// Creating folders and renaming entries in a folder. Path texts are drive form or native.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/Result.h"

#include <string_view>

namespace quarvel::platform {

// Creates one folder; its parent must exist. Fails with EEXIST, ENOENT, EACCES, ...
Result<void> createFolder(std::string_view path);

// Creates the folder and every missing one above it (mode 0777 before the umask). Done when a
// folder stands at the path at the end, one that stood there already included; else an error:
// ENOENT for a missing drive, EINVAL for an empty path, EEXIST or ENOTDIR when something else is in
// the way, EACCES, ...
Result<void> createFolders(std::string_view path);

// Gives the entry from of a folder opened already the name to in the same folder, never over an
// entry standing there (EEXIST).
Result<void> renameFolderFile(const ConfinedFolder& folder, std::string_view from, std::string_view to);

} // namespace quarvel::platform
