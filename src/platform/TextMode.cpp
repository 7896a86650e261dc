#include "platform/TextMode.h"

namespace quarvel::platform {

std::string toTextMode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 32 + 2);
    appendTextMode(bytes, text);
    return bytes;
}

void appendTextMode(std::string& bytes, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        if (lf == std::string_view::npos) {
            bytes.append(text.substr(at));
            break;
        }
        bytes.append(text.substr(at, lf - at)).append("\r\n");
        at = lf + 1;
    }
}

std::string fromTextMode(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            continue;
        }
        text += bytes[i];
    }
    return text;
}

} // namespace quarvel::platform
