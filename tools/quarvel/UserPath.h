// Paths as a person types them: drive form (C:\dir) or native (/dir, dir). The library takes
// both, and the results it reports keep the form of the text it was given, so the command hands
// paths over unchanged and looks at them natively only to decide how to scan them.
#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace quarvel::cli {

enum class PathKind {
    Folder,        // scanned with scanFolder
    File,          // a regular file, or nothing in a folder that exists: scanned with scanFile,
                   // which reports a missing file
    Special,       // a device, pipe or socket: not scanned, since reading one may never end
    MissingFolder, // nothing, where only a folder could be: a drive that is not mapped, a name
                   // ending in a separator, a drive root, or a path whose folder is missing.
                   // Not scanned: the library reports a missing folder as an empty one.
};

// What a path names, links followed.
PathKind pathKind(const std::string& typed);

// Why a folder cannot be listed (EACCES, ...), or nothing when it can. The library reports an
// unreadable folder like an empty one; the command tells them apart.
std::optional<std::error_code> folderListingProblem(const std::string& typed);

} // namespace quarvel::cli
