// Copying a file onto a target that may exist already.
#pragma once

#include "platform/Result.h"

#include <string_view>

namespace quarvel::platform {

// Copies the content, permission bits, modification time and recorded attributes (FileAttributes.h;
// where the target's file system keeps them) of source to target (drive form or native paths),
// replacing an existing target. The copy is written beside the target under a
// temporary name and renamed over it, so the target is either the old file or the whole copy,
// and a link standing at the target is replaced, not followed. The error when the source cannot
// be read, the target is a folder or the source itself under another name (EINVAL), or the copy
// cannot be written; the target then stays as it was.
Result<void> copyFile(std::string_view source, std::string_view target);

} // namespace quarvel::platform
