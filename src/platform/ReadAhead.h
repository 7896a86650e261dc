// Read-ahead: the system starts reading a file into memory while the caller goes on, so that a
// later read finds it there instead of waiting for the disk.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::platform {

// Asks for the first maxBytes bytes of the regular file at nativePath (at most its size) to be
// read into memory in the background, and returns at once. The file's content and times are left
// alone; anything that is not a regular file is not opened. The bytes asked for (0 for an empty
// file), or an error when nothing was asked (EINVAL for what is not a regular file, or why it
// cannot be opened).
Result<std::int64_t> readAhead(const std::string& nativePath, std::uint64_t maxBytes);

// How many blocks the calling thread has had read from storage so far, read-ahead included;
// reads that memory served do not count. ENOSYS where the system does not tell.
Result<std::uint64_t> threadBlocksRead();

} // namespace quarvel::platform
