// Conversions between wide text (wchar_t) and the multibyte form of the current C locale: the
// one place that converts, for the platform layer and the logging library alike.
//
// Characters the locale cannot express become '?' (to multibyte) and each byte that is not part
// of a character becomes the replacement (to wide), so these conversions never fail and never
// lose the rest of the text.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::platform {

std::string toMultibyte(std::wstring_view text);
std::wstring fromMultibyte(std::string_view text, wchar_t replacement = L'\uFFFD');

// Appends the multibyte form of text to out and stops at the first character the locale cannot
// express: false then, out holding the characters before it.
bool appendMultibyteExactly(std::wstring_view text, std::string& out);

} // namespace quarvel::platform
