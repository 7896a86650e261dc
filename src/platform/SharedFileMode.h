// A C runtime open mode text taken apart, for both systems' shared files:
//   "a+b" -> kind 'a', plus, binary;  "r" -> kind 'r', text;  "rw", "x", "" -> nothing.
#pragma once

#include <optional>
#include <string_view>

namespace quarvel::platform {

struct SharedFileMode {
    char kind = 0; // 'r', 'w' or 'a'
    bool plus = false;
    bool text = true; // 't' or no type letter; 'b' is binary

    bool writes() const { return kind != 'r' || plus; }
    // The mode of a C stream over a file already opened in this mode: how the stream may be
    // used, nothing of creating or cutting. Appending streams take "a" or "a+".
    const char* streamMode(bool append) const;
};

// Nothing for a text that is not a mode: an unknown first letter, a letter twice, an unknown one.
std::optional<SharedFileMode> parseSharedFileMode(std::string_view mode);

} // namespace quarvel::platform
