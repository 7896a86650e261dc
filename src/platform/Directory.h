// Directories and their entries: tests, creation of one directory, removal of a file and
// wildcard search.
//
// Paths are drive form (C:\dir, C:/dir) or native. Error codes are C library error numbers.
#pragma once

#include "platform/Wildcard.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

// The path names an existing directory (a link to one counts).
bool isDirectory(std::string_view path);

// Something exists at the path (a dangling link counts: a name that is taken).
bool pathExists(std::string_view path);

// Creates one directory; its parent must exist. 0, or EEXIST, ENOENT, EACCES, ...
int createDirectory(std::string_view path);

// Removes a file (not a directory). 0, or ENOENT, EISDIR, EACCES, ...
int removeFile(std::string_view path);

struct DirectoryEntry {
    std::string name; // the entry's name, without directory
    bool directory = false;
};

// Lists the entries of a directory whose names match a wildcard, as a find-first search takes
// it: `spec` is the directory, a separator ('/' or '\'), then the pattern, which names match as
// matchesWildcard takes it (letter case as the native file system has it). "." and ".." are
// never listed. Entries come in the directory's own order and are appended to `entries`. 0 when at least one
// matched; ENOENT when none did or the directory is missing; another error number when it cannot be read.
int findEntries(std::string_view spec, std::vector<DirectoryEntry>& entries);

} // namespace quarvel::platform
