/*
 * Sends bytes to stdout by counted length, so no terminating NUL is needed; wide text is converted
 * first.
 */
#include "platform/StandardOutput.h"

#include "platform/WideText.h"

#include <cstdio>

namespace quarvel::platform {

void writeStandardOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void writeStandardOutput(std::wstring_view text) {
    writeStandardOutput(toMultibyte(text));
}

} // namespace quarvel::platform
