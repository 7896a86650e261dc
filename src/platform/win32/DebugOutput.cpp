/*
 * Passes text to the debugger through a terminated copy, since a view need not end in NUL.
 */
#include "platform/DebugOutput.h"

#include <string>
#include <windows.h>

namespace quarvel::platform {

void writeDebugOutput(std::string_view text) {
    ::OutputDebugStringA(std::string(text).c_str());
}

void writeDebugOutput(std::wstring_view text) {
    ::OutputDebugStringW(std::wstring(text).c_str());
}

} // namespace quarvel::platform
