// The signatures and samples that the scan suites share, and helpers that wait for a scan's end.
#pragma once

#include "quarvel/Quarvel.h"
#include "support/ScanRecorder.h"

#include <string>
#include <vector>

namespace quarvel::test {

// A file whose whole content is this matches the hash signature.
inline constexpr const char* kHashInfected = "quarvel scan test: infected by its digest\n";
// A file holding this anywhere matches the body signature.
inline constexpr const char* kBodyPattern = "QUARVEL-BODY-PATTERN-7f3a";
inline constexpr const char* kClean = "nothing to see here\n";

inline const std::string kCleanText = "No viruses detected";
inline const std::string kCannotOpenText = "Can't open file or directory";
inline constexpr int kCannotOpen = 8;

// The names the engine reports for the two signatures.
const std::string& hashName();
const std::string& bodyName();

std::vector<FileResult> scanFileAndWait(const std::string& path);
std::vector<FolderResult> scanFolderAndWait(const std::string& folder);

// The entry names of a folder in the order the file system lists them.
std::vector<std::string> listing(const std::string& nativeFolder);

} // namespace quarvel::test
