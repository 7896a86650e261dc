/*
 * Compiles the folder expression once in parse, then tests it for a file against one path prefix
 * after another, from the given top folder down to the folder that holds the file.
 */
#include "ExcludedFolders.h"

#include "Console.h"
#include "VisibleText.h"
#include "platform/Drives.h"

namespace quarvel::cli {

std::optional<ExcludedFolders> ExcludedFolders::parse(std::string_view command, const std::string& regex) {
    try {
        return ExcludedFolders(std::regex(regex, std::regex::extended | std::regex::nosubs));
    } catch (const std::regex_error& error) {
        Console::instance().err("quarvel " + std::string(command) + ": --exclude-dir " + visible(regex) +
                                ": not a regular expression (" + error.what() + ")");
        return std::nullopt;
    }
}

bool ExcludedFolders::excludes(std::string_view top, std::string_view file) const {
    if (!m_regex || !file.starts_with(top)) {
        return false;
    }
    // The top folder's form decides the separator, so top and file have to be in the same form.
    const char separator = platform::isDriveForm(top) ? '\\' : '/';
    // Every folder from the top one down to the file's own.
    for (std::size_t end = top.size(); end != std::string_view::npos && end < file.size();
         end = file.find(separator, end + 1)) {
        // With top "/a" and file "/a/b/c.txt" the texts tried are "/a" and "/a/b"; no separator
        // follows "c.txt", so the file's own name is not tested.
        const std::string_view folder = file.substr(0, end);
        if (!folder.empty() && std::regex_search(folder.begin(), folder.end(), *m_regex)) {
            return true;
        }
    }
    return false;
}

} // namespace quarvel::cli
