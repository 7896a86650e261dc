// Stamps of files to be read: of a file opened for reading, taken from the open file itself (what
// was read is what the stamp describes, whatever its path names meanwhile), and of what a path
// names, links followed, without opening it.
#pragma once

#include "platform/FileStamp.h"
#include "platform/InputFile.h"
#include "platform/Result.h"

#include <optional>
#include <string>

namespace quarvel::platform {

// An error (EBADF for a file not open) when it cannot be queried.
Result<FileStamp> fileStamp(const InputFile& file);

// The stamp of the file a native path names, links followed; an error when it cannot be queried.
Result<FileStamp> followedFileStamp(const std::string& nativePath);

} // namespace quarvel::platform
