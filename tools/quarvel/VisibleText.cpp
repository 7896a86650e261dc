/*
 * Rewrites a text byte by byte, keeping printable bytes and spelling control bytes as escapes.
 */
#include "VisibleText.h"

namespace quarvel::cli {

std::string visible(std::string_view text) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Unsigned, or bytes from 0x80 up could be negative and pass for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown.push_back(c);
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            // Byte 0x1b gives 1 and b.
            shown.append({'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]});
        }
    }
    return shown;
}

} // namespace quarvel::cli
