// A message box for the user. There is no desktop to show it on here: the caption and the text
// go to standard error and the call returns at once, as if the user had pressed OK.
#pragma once

#include <string_view>

namespace quarvel::platform {

enum class MessageIcon { error, information };

// Writes "[caption] error: text" (or "information: ") and a line feed when the text lacks one.
// Returns the button pressed: always 1 (OK).
int showMessageBox(std::string_view caption, std::string_view text, MessageIcon icon);
int showMessageBox(std::wstring_view caption, std::wstring_view text, MessageIcon icon);

} // namespace quarvel::platform
