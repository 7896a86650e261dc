/*
 * Each UTF-16 unit becomes two bytes, low byte first whatever the host's order: U+20AC gives AC
 * 20.
 */
#include "support/Utf16Bytes.h"

namespace quarvel::test {

std::string utf16leFile(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

} // namespace quarvel::test
