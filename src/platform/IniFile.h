// Reading one value from an INI file, with the behaviour of the profile reader the logging
// library was designed against.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarvel::platform {

// The value of `key` in `section` of the INI file `file` (drive form or native).
//
// - Section and key names compare without regard to ASCII case; blanks around them are ignored.
// - The first matching section is searched, and in it the first matching key wins.
// - Blanks around the value are trimmed; a value that starts and ends with the same quote
//   character (' or ") loses that pair. "half stays as it is.
// - Lines whose first non-blank character is ';' are comments. There are no inline comments:
//   in `g = x ; y` the value is `x ; y`. A line without '=' holds no value.
// - A missing file, section or key gives `defaultValue`, with its trailing blanks removed.
// - The result is cut to bufferSize - 1 characters (nothing at all for a size of 0).
std::string readIniString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize);

} // namespace quarvel::platform
