/*
 * Escapes control bytes in a single pass, so a newline (0x0a) comes out as the four characters
 * \x0a.
 */
#include "api/LogText.h"

namespace quarvel::api {

std::string logText(std::string_view text) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so bytes from 0x80 up do not test as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            line += "\\x";
            line += kDigits[byte >> 4];
            line += kDigits[byte & 0xf];
        } else {
            line += c;
        }
    }
    return line;
}

} // namespace quarvel::api
