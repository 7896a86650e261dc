#include "platform/Wildcard.h"

namespace quarvel::platform {

bool matchesWildcard(std::string_view name, std::string_view pattern) {
    // Greedy match with one point to return to: the last '*' of the pattern and the name position
    // its run started at. A '*' is taken as a wildcard before anything else, even where the name
    // holds a '*' too.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '.')) {
        ++p;
    }
    return p == pattern.size();
}

} // namespace quarvel::platform
