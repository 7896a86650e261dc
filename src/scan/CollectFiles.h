// The list of files a folder scan goes through.
#pragma once

#include "scan/PathExclusions.h"

#include <string>
#include <vector>

namespace quarvel::scan {

// A file found by the walk: the text reported to the host, built from the host's folder text,
// and the native path the file is opened by. A folder that could not be listed is an entry too,
// so that the scan reports it as an error instead of leaving it out without a word.
struct FoundFile {
    std::string text;
    std::string native;
    bool unlistedFolder = false;
    // Left out by the scan's exclusions: a folder not walked, or a file not to be scanned.
    bool excludedFolder = false;
    bool excludedFile = false;

    bool scanned() const { return !unlistedFolder && !excludedFolder && !excludedFile; }
};

// Every regular file under a path, depth first in the order the file system lists entries;
// the contents of a subfolder come at the subfolder's place among its siblings. Links are
// followed, but each folder (by identity, not by path) is walked at most once, so a link to an
// ancestor cannot repeat the tree. Folders whose path text contains ".KVXISOLateDrive" (the
// quarantine stores) are skipped with all they hold. A folder that cannot be listed, or whose
// listing fails part way, keeps what was found before, gives one entry of its own (marked
// unlistedFolder, at its place after what it gave) and the walk goes on with its parent. A folder
// (the one given included) or file the exclusions leave out is an entry of its own too, at its
// place, and nothing below such a folder is walked.
std::vector<FoundFile> findFiles(const std::string& path, const PathExclusions& exclusions = {});

// The same walk, appending the path texts of the files (not of the folders it could not list).
void collectFiles(std::vector<std::string>& files, const std::string& path);

} // namespace quarvel::scan
