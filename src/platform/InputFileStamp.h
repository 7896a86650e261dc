// The stamp of a file opened for reading, taken from the open file itself: what was read is what
// the stamp describes, whatever its path names meanwhile.
#pragma once

#include "platform/FileStamp.h"
#include "platform/InputFile.h"

#include <optional>

namespace quarvel::platform {

// Nothing, with lastError(), when the file is not open or cannot be queried.
std::optional<FileStamp> fileStamp(const InputFile& file);

} // namespace quarvel::platform
