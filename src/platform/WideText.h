// Conversions between wide text (wchar_t) and the multibyte form of the current C locale.
//
// Characters the locale cannot express become '?' (to multibyte) and bytes that do not form a
// character become U+FFFD (to wide), so a conversion never fails and never loses the rest of
// the text.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::platform {

std::string toMultibyte(std::wstring_view text);
std::wstring fromMultibyte(std::string_view text);

} // namespace quarvel::platform
