// Removing files, folder entries and whole trees. Path texts are drive form or native.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/FileIdentity.h"
#include "platform/Result.h"

#include <string_view>

namespace quarvel::platform {

// Removes a file (not a folder). Fails with ENOENT, EISDIR, EACCES, ...
Result<void> removeFile(std::string_view path);

// Removes the file a path text names (a link there itself) only when it still resolves to the
// file expected: a file put in its place since is left alone (EBUSY).
Result<void> removeFileIfSame(std::string_view path, const FileIdentity& expected);
// The same for the entry name of a folder opened already: removed only while the entry itself
// (a link is not followed) is the file expected, so nothing that a path could be made to lead
// to meanwhile is removed.
Result<void> removeFileIfSame(const ConfinedFolder& folder, std::string_view name,
                              const FileIdentity& expected);

// Removes the entry name of a folder opened already, a link itself and never what it points to;
// folders are not removed (EISDIR).
Result<void> removeFolderFile(const ConfinedFolder& folder, std::string_view name);

// Removes the folder name of a folder opened already when it is empty (ENOTEMPTY otherwise), never
// through a link.
Result<void> removeEmptyFolder(const ConfinedFolder& folder, std::string_view name);

// Removes the path and, for a folder, everything in it; links are removed, never followed. Done
// when nothing stands at the path at the end (a missing path is no failure).
Result<void> removeTree(std::string_view path);

} // namespace quarvel::platform
