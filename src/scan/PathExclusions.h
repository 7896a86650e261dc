// The folders and files a folder scan leaves out, by regular expressions over their paths.
//
// The expressions are POSIX extended ones (std::regex::extended, as grep -E reads them), searched
// anywhere in the path text as the scan reports it (the folder given and the names below it,
// joined by the form's separator); anchor them with ^ and $ to match a whole path or name end:
// "/node_modules$" leaves out every folder of that name, "\.iso$" every file ending so.
#pragma once

#include "platform/Result.h"

#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::scan {

class PathExclusions {
public:
    // Nothing left out.
    PathExclusions() = default;

    // EINVAL (step "regex", path the pattern) for a pattern that is not a regular expression.
    static platform::Result<PathExclusions> make(const std::vector<std::string>& folderPatterns,
                                                 const std::vector<std::string>& filePatterns);

    bool empty() const { return m_folders.empty() && m_files.empty(); }
    // A folder so matched is not walked; a file so matched is not scanned.
    bool excludesFolder(std::string_view path) const { return matches(m_folders, path); }
    bool excludesFile(std::string_view path) const { return matches(m_files, path); }

private:
    static bool matches(const std::vector<std::regex>& patterns, std::string_view path);

    std::vector<std::regex> m_folders;
    std::vector<std::regex> m_files;
};

} // namespace quarvel::scan
