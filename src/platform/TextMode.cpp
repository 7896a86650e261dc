/*
 * Converts whole texts between line feeds and stored CR LF pairs, copying the runs between them in
 * one piece; a CR LF already in the text is stored as CR CR LF and so reads back unchanged.
 */
#include "platform/TextMode.h"

namespace quarvel::platform {

std::string toTextMode(std::string_view text) {
    std::string bytes;
    // Room for one line feed per 32 bytes: 320 bytes reserve 332. Shorter lines only make the
    // string grow.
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
    // Whole runs between carriage returns: an index file is read at the speed of a copy.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t cr = bytes.find('\r', at);
        if (cr == std::string_view::npos) {
            text.append(bytes.substr(at));
            break;
        }
        text.append(bytes.substr(at, cr - at));
        // The size test comes first, so a CR ending the bytes is kept without reading past them. A
        // dropped CR's line feed starts the next run.
        if (cr + 1 == bytes.size() || bytes[cr + 1] != '\n') {
            text += '\r';
        }
        at = cr + 1;
    }
    return text;
}

std::size_t lineFeedCount(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        ++count;
    }
    return count;
}

} // namespace quarvel::platform
