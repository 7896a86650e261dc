// The entries of one folder with what a listing of stored files shows of each, read with one
// status query per entry relative to the folder (no path walk per entry).
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

struct FolderFile {
    std::string name;                  // the entry's name, without folder
    bool regular = false;              // a regular file, links followed
    bool folder = false;               // a folder, links followed
    std::int64_t size = 0;             // in bytes, for a regular file
    std::int64_t creationFileTime = 0; // as fileCreationFileTime gives it, for a regular file
};

// Appends the entries of a folder (a path text), "." and ".." left out, in the folder's own
// order. An error when the folder cannot be opened or read to its end; what was read before stays
// appended.
Result<void> listFolderFiles(std::string_view folder, std::vector<FolderFile>& files);
// The same for a folder opened already, where links are not followed: a link is not regular,
// whatever it points to.
Result<void> listFolderFiles(const ConfinedFolder& folder, std::vector<FolderFile>& files);

// Removes the entry name of a folder opened already, a link itself and never what it points to;
// folders are not removed (EISDIR).
Result<void> removeFolderFile(const ConfinedFolder& folder, std::string_view name);

// Gives the entry from of a folder opened already the name to in the same folder, never over an
// entry standing there (EEXIST).
Result<void> renameFolderFile(const ConfinedFolder& folder, std::string_view from, std::string_view to);

// Removes the folder name of a folder opened already when it is empty (ENOTEMPTY otherwise), never
// through a link.
Result<void> removeEmptyFolder(const ConfinedFolder& folder, std::string_view name);

} // namespace quarvel::platform
