// The debugger's output channel. There is no debugger to attach here: the text goes to
// standard error, as it stands (wide text in the current locale's multibyte form).
#pragma once

#include <string_view>

namespace quarvel::platform {

void writeDebugOutput(std::string_view text);
void writeDebugOutput(std::wstring_view text);

} // namespace quarvel::platform
