// Conversions between narrow and wide texts under the process's current C locale.
//
// A byte sequence the locale cannot read becomes one '?' per byte, and a wide character it cannot
// write becomes '?', so a conversion never loses the rest of the text.
#pragma once

#include <string>

std::wstring log_to_wide(const char* text);
std::string log_to_narrow(const wchar_t* text);
