// Listing a folder: the entries a wildcard finds, and every entry with what a listing of stored
// files shows of it.
//
// Paths are drive form (C:\dir, C:/dir) or native. A call that can fail gives a Result (Result.h).
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/NativePath.h"
#include "platform/Result.h"
#include "platform/Wildcard.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

struct FolderEntry {
    std::string name; // the entry's name, without folder
    bool folder = false;
};

// Lists the entries of a folder whose names match a wildcard, as a find-first search takes
// it: `spec` is the folder, a separator ('/' or '\'), then the pattern, which names match as
// matchesWildcard takes it (letter case as the native file system has it) once it lost its
// trailing dots and spaces ("ab." finds "ab"). Every folder but a drive's root lists "." and ".."
// first, as folders when the pattern matches them, so "*" finds something in an empty folder. A
// pattern that is "." or ".." finds the folder itself or its parent, under its own name (nothing
// for a drive's root). The other entries come in the folder's own order; all are appended to
// `entries`. Done when at least one matched; fails with ENOENT when none did or the folder is
// missing, another error number when it cannot be read.
Result<void> findEntries(std::string_view spec, std::vector<FolderEntry>& entries);

struct FolderFile {
    std::string name;                  // the entry's name, without folder
    bool regular = false;              // a regular file, links followed
    bool folder = false;               // a folder, links followed
    std::int64_t size = 0;             // in bytes, for a regular file
    std::int64_t creationFileTime = 0; // as fileCreationFileTime gives it, for a regular file
};

// Appends the entries of a folder (a path text), "." and ".." left out, in the folder's own
// order, read with one status query per entry relative to the folder (no path walk per entry).
// An error when the folder cannot be opened or read to its end; what was read before stays
// appended.
Result<void> listFolderFiles(std::string_view folder, std::vector<FolderFile>& files);
// The same for a native path, converted already; one the conversion failed for fails with its error.
Result<void> listFolderFiles(const NativePath& folder, std::vector<FolderFile>& files);
// The same for a folder opened already, where links are not followed: a link is not regular,
// whatever it points to.
Result<void> listFolderFiles(const ConfinedFolder& folder, std::vector<FolderFile>& files);

} // namespace quarvel::platform
