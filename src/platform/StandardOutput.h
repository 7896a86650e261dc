// Text written to the process's standard output without changing the stream's orientation:
// wide text is converted to the current locale's multibyte form first, so narrow and wide
// writers can share the stream.
#pragma once

#include <string_view>

namespace quarvel::platform {

// The text as it stands, no line end added.
void writeStandardOutput(std::string_view text);
void writeStandardOutput(std::wstring_view text);

} // namespace quarvel::platform
