// File-system helpers on path texts (drive form or native). Every path goes through the drive
// table first; a drive missing from it is "not found".
#pragma once

#include <boost/filesystem/directory.hpp>
#include <cstdint>
#include <string>

namespace quarvel::util {

// True when the path exists, file or folder.
bool fileExists(const std::string& path);
// Boost.Filesystem's existence test: false when not found; any other failure of the status query
// raises boost::filesystem::filesystem_error.
bool pathExists(const std::string& path);
// True when the path is a folder; failures as for pathExists.
bool isDirectory(const std::string& path);
// True when the entry (links followed) is a regular file.
bool isRegularFile(const boost::filesystem::directory_entry& entry);
// Creates the folder and every missing folder above it. A failure, an empty path and a drive
// that does not exist raise boost::filesystem::filesystem_error.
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
