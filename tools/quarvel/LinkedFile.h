// The file a path leads to when its last part is a link, for the commands that move a file
// into the quarantine: the library copies what the link points to, but deleting the source
// would remove the link and leave that file where it was. So the command moves the file itself,
// under its own path. Links are followed as the library follows links on the way to a folder:
// only those that root or the running user owns (another user's link could point anywhere).
//   ~/l -> ../data/f   ->  /home/data/f
#pragma once

#include <optional>
#include <string>

namespace quarvel::cli {

struct LinkedFile {
    std::string native;  // the file reached, every link on the way resolved; empty on a problem
    std::string problem; // why the link is not followed, or where it leads to nothing
};

// Nothing when the last part of the path (drive form or native) is no link, or cannot be read:
// then the path is the file itself.
std::optional<LinkedFile> linkedFile(const std::string& pathText);

// A native path in the form of the text typed: drive form for a drive-form text.
std::string inTypedForm(const std::string& native, const std::string& typed);

} // namespace quarvel::cli
