// Whole files, over InputFile and AtomicFile.
#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

#include <array>

namespace quarvel::platform {

std::optional<std::string> readFileBytes(std::string_view path) {
    InputFile file(path);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    std::string bytes;
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const auto got = file.read(chunk.data(), chunk.size());
        if (!got) {
            return std::nullopt;
        }
        if (*got == 0) {
            break;
        }
        bytes.append(chunk.data(), *got);
    }
    return bytes;
}

std::optional<std::string> readTextFile(std::string_view path) {
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    return fromTextMode(*bytes);
}

bool writeTextFileAtomically(std::string_view path, std::string_view text, FileAccess access) {
    AtomicFile file(path);
    const std::string bytes = toTextMode(text);
    return (access == FileAccess::everyone || file.setExactPermissions(0600)) &&
           file.write(bytes.data(), bytes.size()) && file.commit();
}

} // namespace quarvel::platform
