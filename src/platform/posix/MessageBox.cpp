/*
 * Writes the message to standard error and returns 1 at once, without waiting for an answer; the
 * wide overload converts its texts and calls the other.
 */
#include "platform/MessageBox.h"

#include "platform/WideText.h"

#include <cstdio>
#include <string>

namespace quarvel::platform {

int showMessageBox(std::string_view caption, std::string_view text, MessageIcon icon) {
    std::string box = "[";
    box.append(caption);
    box += icon == MessageIcon::error ? "] error: " : "] information: ";
    box.append(text);
    if (text.empty() || text.back() != '\n') {
        box += '\n';
    }
    // One write of the assembled text keeps its pieces together when several threads use stderr.
    std::fwrite(box.data(), 1, box.size(), stderr);
    std::fflush(stderr);
    return 1;
}

int showMessageBox(std::wstring_view caption, std::wstring_view text, MessageIcon icon) {
    return showMessageBox(toMultibyte(caption), toMultibyte(text), icon);
}

} // namespace quarvel::platform
