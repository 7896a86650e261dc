// Where a program keeps what it can compute again but would rather not: the user's cache folder.
#pragma once

#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

// The cache folder of the program named `program` for this process's user: $XDG_CACHE_HOME/<program>
// when that is an absolute path, else ~/.cache/<program> (HOME). ENOENT when none can be named
// (a user without HOME). On Windows: %LOCALAPPDATA%\<program>\cache. The folder may not exist yet.
Result<std::string> programCacheFolder(std::string_view program);

} // namespace quarvel::platform
