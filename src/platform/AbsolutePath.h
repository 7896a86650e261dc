// A native path made absolute, by text alone: what a person typed relative to the current folder
// becomes the path it names, without asking the file system what stands on the way.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace quarvel::platform {

// The native path joined to the current folder when it is relative, with "." and ".." and repeated
// separators taken out as text ("/a/./b//../c" gives "/a/c"; ".." at the root stays at the root).
// A trailing separator, or a last "." or "..", leaves the result ending in one ("/a/b/" and
// "/a/b/c/.." give "/a/b/"). Links are not resolved. An error when the text is empty or the
// current folder cannot be read.
Result<std::string> absolutePath(std::string_view nativePath);

} // namespace quarvel::platform
