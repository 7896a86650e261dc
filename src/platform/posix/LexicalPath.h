// Native path texts taken apart by the text alone, no file looked at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform::posix {

// The path without "." parts, doubled or trailing separators, and with each ".." taking the part
// before it away ("/.." is "/"; a relative path keeps its leading ".."): "a/./b/../c/" -> "a/c".
// "." when nothing is left of a relative path.
inline std::string lexicallyNormal(std::string_view path) {
    const bool absolute = path.starts_with('/');
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (part != ".." || !absolute) {
            parts.push_back(part);
        }
    }
    std::string normal = absolute ? "/" : "";
    for (const std::string_view part : parts) {
        if (!normal.empty() && normal.back() != '/') {
            normal.push_back('/');
        }
        normal.append(part);
    }
    return normal.empty() ? std::string(".") : normal;
}

// The last part of a normal path: "" for "/".
inline std::string_view lastPart(std::string_view normal) {
    const std::size_t cut = normal.rfind('/');
    return cut == std::string_view::npos ? normal : normal.substr(cut + 1);
}

// A name that is one entry of a folder: not empty, not "." or "..", no separator, no NUL.
inline bool isEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

} // namespace quarvel::platform::posix
