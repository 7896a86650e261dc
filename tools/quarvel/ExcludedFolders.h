// --exclude-dir REGEX: the files inside a folder whose path text the extended regular expression
// matches (anywhere in the text) are left out, with every folder under it.
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace quarvel::cli {

class ExcludedFolders {
public:
    // Nothing excluded.
    ExcludedFolders() = default;
    // The expression, or nothing after a line on standard error when it does not parse
    // ("quarvel CMD: ...").
    static std::optional<ExcludedFolders> parse(std::string_view command, const std::string& regex);

    // Whether the file at the path text, found under the folder text `top` (a path the command
    // was given), is left out: `top` or a folder between it and the file matches.
    bool excludes(std::string_view top, std::string_view file) const;

private:
    explicit ExcludedFolders(std::regex regex) : m_regex(std::move(regex)) {}

    std::optional<std::regex> m_regex;
};

} // namespace quarvel::cli
