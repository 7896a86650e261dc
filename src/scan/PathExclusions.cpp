/*
 * Turns two lists of pattern texts into regular expressions once, so that testing a path later
 * only searches them. Folder patterns are compiled first, and the first bad pattern ends the work
 * with its error.
 */
#include "scan/PathExclusions.h"

#include <algorithm>
#include <cerrno>

namespace quarvel::scan {
namespace {

platform::Result<std::vector<std::regex>> compiled(const std::vector<std::string>& patterns) {
    std::vector<std::regex> expressions;
    for (const std::string& pattern : patterns) {
        try {
            // The search only asks whether something matches, so nosubs leaves out the capture
            // groups.
            expressions.emplace_back(pattern, std::regex::extended | std::regex::nosubs);
        } catch (const std::regex_error&) {
            return platform::failure(EINVAL, "regex", pattern);
        }
    }
    return expressions;
}

} // namespace

platform::Result<PathExclusions> PathExclusions::make(const std::vector<std::string>& folderPatterns,
                                                      const std::vector<std::string>& filePatterns) {
    auto folders = compiled(folderPatterns);
    if (!folders) {
        return folders.error();
    }
    auto files = compiled(filePatterns);
    if (!files) {
        return files.error();
    }
    // Filled only once both lists have compiled, so a caller gets either every pattern or an
    // error.
    PathExclusions exclusions;
    exclusions.m_folders = std::move(*folders);
    exclusions.m_files = std::move(*files);
    return exclusions;
}

bool PathExclusions::matches(const std::vector<std::regex>& patterns, std::string_view path) {
    return std::ranges::any_of(patterns, [path](const std::regex& pattern) {
        return std::regex_search(path.begin(), path.end(), pattern);
    });
}

} // namespace quarvel::scan
