// Where a drive's quarantine store lies and how its files are named.
//
//   store folder  C:\.KVXISOLateDrive
//   stored file   C:\.KVXISOLateDrive\<md5Text(path)>.isofile
//   index file    C:\.KVXISOLateDrive\KVXISOLateFiles.desc
#pragma once

#include <string>
#include <string_view>

namespace quarvel::quarantine {

// The key every store is scrambled with: a build setting, so that one build reads the stores
// another build of the same setting wrote.
extern const char* const kScrambleKey;

inline constexpr const char* kStoreFolderName = ".KVXISOLateDrive";
inline constexpr const char* kStoredFileExtension = ".isofile";
inline constexpr const char* kIndexFileName = "KVXISOLateFiles.desc";

// The store folder of a drive text ("C" gives C:\.KVXISOLateDrive).
std::string storeFolder(const std::string& drive);
// The stored file of a path (the drive taken from the path).
std::string storedFileName(const std::string& path);
// The index file of a drive text.
std::string indexFileName(const std::string& drive);

// True when a native path, links already resolved, lies inside a store folder: one of its folders
// is named exactly as stores are (/srv/c/.KVXISOLateDrive/x, not /srv/c/notes.KVXISOLateDrive.old/x).
bool isInsideStore(std::string_view resolvedNative);

// Creates the store folder when missing, readable by its owner only, and marks it read-only,
// hidden, system and archive; an existing folder keeps its attributes. A folder that cannot be
// created raises boost::filesystem::filesystem_error; attributes the file system cannot keep are
// skipped.
void ensureStoreFolder(const std::string& folder);

} // namespace quarvel::quarantine
