/*
 * Converts between wide and multibyte text in the encoding of the current C locale. Neither
 * direction fails: what cannot be converted is replaced, and conversion goes on from a fresh shift
 * state, since an error leaves the old one unspecified.
 */
#include "platform/WideText.h"

#include <climits>
#include <cwchar>

namespace quarvel::platform {

std::string toMultibyte(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (const wchar_t c : text) {
        const std::size_t n = std::wcrtomb(bytes, c, &state);
        if (n == static_cast<std::size_t>(-1)) {
            out += '?';
            state = std::mbstate_t{};
        } else {
            out.append(bytes, n);
        }
    }
    return out;
}

std::wstring fromMultibyte(std::string_view text) {
    std::wstring out;
    // Enough for any input, as each step consumes at least one byte and adds one character.
    out.reserve(text.size());
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < text.size()) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            out += L'\uFFFD';
            state = std::mbstate_t{};
            if (n == static_cast<std::size_t>(-2)) {
                break; // an incomplete character at the end
            }
            // Only the offending byte is skipped, so a valid character right after it is still
            // decoded.
            ++at;
        } else {
            out += c;
            at += n == 0 ? 1 : n; // an embedded NUL counts one byte
        }
    }
    return out;
}

} // namespace quarvel::platform
