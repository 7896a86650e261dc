/*
 * Folds and compares ASCII letters byte by byte and writes bytes as hexadecimal, independent of
 * the locale.
 */
#include "platform/AsciiText.h"

#include <algorithm>

namespace quarvel::platform {

std::string asciiLowered(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), asciiLower);
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    // Texts of different lengths are unequal.
    return std::ranges::equal(a, b, [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::string hexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Unsigned, so that the shift yields an index from 0 to 15: 0xAB gives 10 and 11, hence
        // "ab".
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0xF]);
    }
    return hex;
}

} // namespace quarvel::platform
