// Text helpers for Windows-style path texts (backslash separators, drive letters).
#pragma once

#include <string>

namespace quarvel::util {

// The separator of the host executable's full file name: '\' in drive form, '/' when no drive
// holds the executable and its name is native.
char hostExecutableSeparator();
// The host executable's full file name after its last separator; the whole text when it has
// none.
std::string hostExecutableFileName();
// The host executable's full file name before its last separator; the whole text when it has
// none.
std::string hostExecutableDirectory();
// hostExecutableFileName cut before its last '.'.
std::string hostExecutableBaseName();

// "D" of D:\dir\f.txt, case kept: the first character when the first ':' is the second one;
// otherwise empty.
std::string driveLetter(const std::string& path);

// The part after the last separator, cut before its first '.' unless keepExtension; empty when
// the separator does not occur.
std::string fileNamePart(const std::string& path, const std::string& separator, bool keepExtension);

// The part before the last separator; empty when the separator does not occur.
std::string directoryPart(const std::string& path, const std::string& separator);

} // namespace quarvel::util
