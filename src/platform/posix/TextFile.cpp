/*
 * Converts between LF text in memory and CRLF text on disk, and reads or replaces whole files in
 * that form. Reading gathers all bytes before converting, so a CRLF split across two chunks is
 * still recognised. Writing converts first, then hands the bytes to an AtomicFile.
 */
#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

#include <array>

namespace quarvel::platform {

std::string toTextMode(std::string_view text) {
    std::string bytes;
    // Room for one added CR per 32 bytes: 3200 bytes reserve 3302. Text with shorter lines just
    // makes the string grow.
    bytes.reserve(text.size() + text.size() / 32 + 2);
    appendTextMode(bytes, text);
    return bytes;
}

// Each LF gains a CR even if one precedes it: "a\r\n" becomes "a\r\r\n", which fromTextMode turns
// back into "a\r\n".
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
        // Only a CR directly before an LF is dropped; a lone CR, or one at the very end, stays.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            continue;
        }
        text += bytes[i];
    }
    return text;
}

ReadResult readTextFile(std::string_view path, std::string& text) {
    InputFile file(path);
    if (!file.isOpen()) {
        return file.notFound() ? ReadResult::notFound : ReadResult::failed;
    }
    std::string bytes;
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const auto got = file.read(chunk.data(), chunk.size());
        if (!got) {
            return ReadResult::failed;
        }
        if (*got == 0) {
            break;
        }
        bytes.append(chunk.data(), *got);
    }
    // The caller's text is replaced only here, so a failed read leaves it as it was.
    text = fromTextMode(bytes);
    return ReadResult::ok;
}

bool writeTextFileAtomically(std::string_view path, std::string_view text, FileAccess access) {
    AtomicFile file(path);
    const std::string bytes = toTextMode(text);
    // The order matters: access is narrowed before any content is written, and a failed step skips
    // the commit.
    return (access == FileAccess::everyone || file.setExactPermissions(0600)) &&
           file.write(bytes.data(), bytes.size()) && file.commit();
}

} // namespace quarvel::platform
