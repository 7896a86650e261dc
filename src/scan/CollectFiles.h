// The list of files a folder scan goes through.
#pragma once

#include <string>
#include <vector>

namespace quarvel::scan {

// A file found by the walk: the text reported to the host, built from the host's folder text,
// and the native path the file is opened by.
struct FoundFile {
    std::string text;
    std::string native;
};

// Every regular file under a path, depth first in the order the file system lists entries;
// the contents of a subfolder come at the subfolder's place among its siblings. Links are
// followed, but each folder (by identity, not by path) is walked at most once, so a link to an
// ancestor cannot repeat the tree. Folders whose path text contains ".KVXISOLateDrive" (the
// quarantine stores) are skipped with all they hold. A folder that cannot be listed, or whose
// listing fails part way, keeps what was found before and the walk goes on with its parent.
std::vector<FoundFile> findFiles(const std::string& path);

// The same walk, appending the path texts to a list.
void collectFiles(std::vector<std::string>& files, const std::string& path);

} // namespace quarvel::scan
