// ASCII-only text work that must not follow the C library's locale: letter case folding, as
// names on the system the design comes from compare, and hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::platform {

constexpr char asciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char asciiUpper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with its ASCII letters in lower case; every other byte as it is.
std::string asciiLowered(std::string_view text);

// The texts are equal when ASCII letters fold to one case.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept;

// Two lower-case hexadecimal digits per byte, in order: "\x01\xAB" -> "01ab".
std::string hexText(std::string_view bytes);

} // namespace quarvel::platform
