// Paths as a person types them: drive form (C:\dir) or native (/dir, dir). The library takes
// both, and the results it reports keep the form of the text it was given, so the command hands
// paths over unchanged and looks at them natively only to decide how to scan them.
#pragma once

#include <string>

namespace quarvel::cli {

// True when the path names a folder (links followed); such a path is scanned with scanFolder.
bool namesFolder(const std::string& typed);

// Why a folder cannot be listed ("Permission denied", ...), or "" when it can. The library
// reports an unreadable folder like an empty one; the command tells them apart.
std::string folderListingProblem(const std::string& typed);

} // namespace quarvel::cli
