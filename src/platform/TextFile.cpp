// Whole files, over InputFile and AtomicFile.
#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"
#include "platform/LastError.h"

#include <array>

namespace quarvel::platform {

namespace {

std::optional<std::string> readAll(InputFile& file) {
    if (!file.isOpen()) {
        return fail(file.openError().code, std::nullopt);
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(file.size())); // one buffer for a file read whole
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const auto got = file.read(chunk.data(), chunk.size());
        if (!got) {
            return fail(got.error().code, std::nullopt);
        }
        if (*got == 0) {
            break;
        }
        bytes.append(chunk.data(), *got);
    }
    return bytes;
}

bool writeWhole(AtomicFile& file, std::string_view text, FileAccess access) {
    const std::string bytes = toTextMode(text);
    return (access == FileAccess::everyone || file.setExactPermissions(0600)) &&
           file.write(bytes.data(), bytes.size()) && file.commit();
}

} // namespace

std::optional<std::string> readFileBytes(std::string_view path) {
    InputFile file(path);
    return readAll(file);
}

std::optional<std::string> readTextFile(std::string_view path) {
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    return fromTextMode(*bytes);
}

std::optional<std::string> readTextFile(const ConfinedFolder& folder, std::string_view name) {
    InputFile file(folder, name);
    const std::optional<std::string> bytes = readAll(file);
    if (!bytes) {
        return std::nullopt;
    }
    return fromTextMode(*bytes);
}

bool writeTextFileAtomically(std::string_view path, std::string_view text, FileAccess access) {
    AtomicFile file(path);
    return writeWhole(file, text, access);
}

bool writeTextFileAtomically(const ConfinedFolder& folder, std::string_view name, std::string_view text,
                             FileAccess access) {
    auto own = folder.duplicate();
    if (!own) {
        return false;
    }
    AtomicFile file(std::move(*own), name);
    return writeWhole(file, text, access);
}

} // namespace quarvel::platform
