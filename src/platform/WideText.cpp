// Generic: the C library's own conversions under the current locale.
#include "platform/WideText.h"

#include <climits>
#include <cwchar>

namespace quarvel::platform {
namespace {

// Appends text to out; at a character the locale cannot write, puts '?' and goes on when
// replace is set, else stops with false.
bool appendMultibyte(std::wstring_view text, std::string& out, bool replace) {
    out.reserve(out.size() + text.size());
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (const wchar_t c : text) {
        const std::size_t n = std::wcrtomb(bytes, c, &state);
        if (n != static_cast<std::size_t>(-1)) {
            out.append(bytes, n);
        } else if (replace) {
            out += '?';
            state = std::mbstate_t{};
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::string toMultibyte(std::wstring_view text) {
    std::string out;
    appendMultibyte(text, out, true);
    return out;
}

bool appendMultibyteExactly(std::wstring_view text, std::string& out) {
    return appendMultibyte(text, out, false);
}

std::wstring fromMultibyte(std::string_view text, wchar_t replacement) {
    std::wstring out;
    out.reserve(text.size());
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < text.size()) {
        wchar_t c = 0;
        const std::size_t n = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            // Unreadable or cut short: one replacement for the byte, then afresh from the next.
            out += replacement;
            state = std::mbstate_t{};
            ++at;
        } else {
            out += c;
            at += n == 0 ? 1 : n; // an embedded NUL counts one byte
        }
    }
    return out;
}

} // namespace quarvel::platform
