// Why a path could not be opened for scanning, in words that name the cause. The library reports
// every such path with the engine library's one open error ("Can't open file or directory"); the
// command asks the system again for the reason and shows it beside that text.
#pragma once

#include <string>

namespace quarvel::cli {

// The words for the system's error behind a failed open: "no such file", "permission denied",
// "is a folder", "path too long", ...
std::string openFailureReason(int error);

// The system's error for opening what a path text names as a scan does: a folder is listed, a
// file opened for reading. 0 when it opens now.
int openErrorOf(const std::string& pathText);

} // namespace quarvel::cli
