// Read-ahead: the system starts reading a file into memory while the caller goes on, so that a
// later read finds it there instead of waiting for the disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::platform {

// Asks for the first maxBytes bytes of the regular file at nativePath (at most its size) to be
// read into memory in the background, and returns at once. The file's content and times are left
// alone; anything that is not a regular file is not opened. The bytes asked for (0 for an empty
// file), or -1 when nothing was asked (lastError() set: not a regular file, cannot be opened).
std::int64_t readAhead(const std::string& nativePath, std::uint64_t maxBytes);

// How many blocks the calling thread has had read from storage so far, read-ahead included;
// reads that memory served do not count. Nothing where the system does not tell.
std::optional<std::uint64_t> threadBlocksRead();

} // namespace quarvel::platform
