// File status queries. Paths are drive form or native.
#pragma once

#include "platform/NativePath.h"
#include "platform/Result.h"

#include <cstdint>
#include <string_view>

namespace quarvel::platform {

// The path names an existing folder (a link to one counts).
bool isFolder(std::string_view path);

// Something exists at the path (a dangling link counts: a name that is taken).
bool pathExists(std::string_view path);

// The last modification time of a file or folder (drive form or native), in seconds since 1970.
// An error when it cannot be examined: a missing drive or file, or a name that ends in a
// separator, which the system this was designed for refuses.
Result<std::int64_t> modificationTime(std::string_view path);

enum class PathKind { missing, folder, regularFile, other };

// What stands at the path, links followed: `missing` when the path, or a folder or drive on the
// way to it, does not exist (a dangling link included). An error when the status query fails for
// another reason (EACCES on the way, ELOOP, ...).
Result<PathKind> pathKind(std::string_view path);
// The same for a path converted already; one the conversion failed for is missing.
Result<PathKind> pathKind(const NativePath& path);

// The size in bytes of what the path names, links followed.
Result<std::int64_t> fileSize(std::string_view path);

} // namespace quarvel::platform
