// File-system helpers on path texts (drive form or native), on the platform layer's calls. Every
// path goes through the drive table first; a drive missing from it is "not found". The helpers
// that raise raise boost::filesystem::filesystem_error (FileSystemError.h).
#pragma once

#include "platform/FolderListing.h"

#include <cstdint>
#include <string>

namespace quarvel::util {

// True when the path exists, file or folder.
bool fileExists(const std::string& path);
// The existence test: false when not found; any other failure of the status query raises.
bool pathExists(const std::string& path);
// True when the path is a folder; failures as for pathExists.
bool isDirectory(const std::string& path);
// True when the folder entry (its status read with links followed) is a regular file.
bool isRegularFile(const platform::FolderFile& entry);
// Creates the folder and every missing folder above it. A failure, an empty path and a drive
// that does not exist raise.
void createDirectories(const std::string& path);
// Removes the path, a folder with everything in it; failures are dropped.
void removePath(const std::string& path);
// The size of a file in bytes; 0 when it cannot be read.
std::int64_t fileSize(const std::string& path);
// The creation time in milliseconds since 1970-01-01 00:00:00 UTC, whole seconds; 0 when the
// file cannot be found.
std::int64_t fileCreationTime(const std::string& path);
// A file time (100 ns ticks since 1601) as whole seconds since 1970, truncated toward zero, in
// milliseconds.
std::int64_t fileTimeToMilliseconds(std::int64_t fileTime);

} // namespace quarvel::util
