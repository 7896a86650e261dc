/*
 * Writes debug text to standard error byte for byte, adding no newline; wide text becomes
 * multibyte first.
 */
#include "platform/DebugOutput.h"

#include "platform/WideText.h"

#include <cstdio>

namespace quarvel::platform {

void writeDebugOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void writeDebugOutput(std::wstring_view text) {
    writeDebugOutput(toMultibyte(text));
}

} // namespace quarvel::platform
