// Directories and their entries: tests, creation of one directory, removal of a file and
// wildcard search.
//
// Paths are drive form (C:\dir, C:/dir) or native. A call that can fail gives a Result (Result.h).
#pragma once

#include "platform/Result.h"
#include "platform/Wildcard.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

// The path names an existing directory (a link to one counts).
bool isDirectory(std::string_view path);

// Something exists at the path (a dangling link counts: a name that is taken).
bool pathExists(std::string_view path);

// Creates one directory; its parent must exist. Fails with EEXIST, ENOENT, EACCES, ...
Result<void> createDirectory(std::string_view path);

// Removes a file (not a directory). Fails with ENOENT, EISDIR, EACCES, ...
Result<void> removeFile(std::string_view path);

struct DirectoryEntry {
    std::string name; // the entry's name, without directory
    bool directory = false;
};

// Lists the entries of a directory whose names match a wildcard, as a find-first search takes
// it: `spec` is the directory, a separator ('/' or '\'), then the pattern, which names match as
// matchesWildcard takes it (letter case as the native file system has it) once it lost its
// trailing dots and spaces ("ab." finds "ab"). Every folder but a drive's root lists "." and ".."
// first, as folders when the pattern matches them, so "*" finds something in an empty folder. A
// pattern that is "." or ".." finds the folder itself or its parent, under its own name (nothing
// for a drive's root). The other entries come in the directory's own order; all are appended to
// `entries`. Done when at least one matched; fails with ENOENT when none did or the directory is
// missing, another error number when it cannot be read.
Result<void> findEntries(std::string_view spec, std::vector<DirectoryEntry>& entries);

} // namespace quarvel::platform
