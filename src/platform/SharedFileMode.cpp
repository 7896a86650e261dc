/*
 * Checks a mode text letter by letter and picks the matching mode for a stream over the opened
 * file.
 */
#include "platform/SharedFileMode.h"

namespace quarvel::platform {

const char* SharedFileMode::streamMode(bool append) const {
    if (append) {
        return plus ? "a+" : "a";
    }
    // "w+" becomes "r+": both read and write, and the file is already open.
    return plus ? "r+" : (kind == 'r' ? "r" : "w");
}

std::optional<SharedFileMode> parseSharedFileMode(std::string_view mode) {
    if (mode.empty() || (mode.front() != 'r' && mode.front() != 'w' && mode.front() != 'a')) {
        return std::nullopt;
    }
    SharedFileMode parsed;
    parsed.kind = mode.front();
    bool typeSeen = false;
    // After the first letter the order is free: "ab+" equals "a+b". A second '+' or type letter,
    // as in "rtb", reaches the last branch and fails.
    for (const char c : mode.substr(1)) {
        if (c == '+' && !parsed.plus) {
            parsed.plus = true;
        } else if ((c == 't' || c == 'b') && !typeSeen) {
            typeSeen = true;
            parsed.text = c == 't';
        } else {
            return std::nullopt;
        }
    }
    return parsed;
}

} // namespace quarvel::platform
