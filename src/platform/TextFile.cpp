// Whole files, over InputFile and AtomicFile.
#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

#include <array>

namespace quarvel::platform {

namespace {

Result<std::string> readAll(InputFile& file) {
    if (!file.isOpen()) {
        return file.openError();
    }
    std::string bytes;
    // The size only reserves room. The loop reads on until a read gives 0 bytes, so a file that
    // grew or shrank since then still comes back as it was read.
    bytes.reserve(static_cast<std::size_t>(file.size())); // one buffer for a file read whole
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const auto got = file.read(chunk.data(), chunk.size());
        if (!got) {
            return std::move(got).error();
        }
        if (*got == 0) {
            break;
        }
        bytes.append(chunk.data(), *got);
    }
    return bytes;
}

Result<void> writeWhole(AtomicFile& file, std::string_view text, FileAccess access) {
    // Converted before anything is written, so the size passed on counts the added CRs: "a\nb" is
    // 3 bytes here and 4 in the file.
    const std::string bytes = toTextMode(text);
    // Narrowed before the first byte goes in, so the text never stands in a file with the default
    // permissions.
    if (access == FileAccess::ownerOnly) {
        if (auto limited = file.setExactPermissions(0600); !limited) {
            return limited;
        }
        if (auto kept = file.keepFromOthers(); !kept) {
            return kept;
        }
    }
    if (auto written = file.write(bytes.data(), bytes.size()); !written) {
        return written;
    }
    // Only this step puts the new file at the target. After a return further up the old file still
    // stands, and the AtomicFile discards what it wrote when it is destroyed.
    return file.commit();
}

} // namespace

Result<std::string> readFileBytes(std::string_view path) {
    InputFile file(path);
    return readAll(file);
}

Result<std::string> readFileBytes(const ConfinedFolder& folder, std::string_view name) {
    InputFile file(folder, name);
    return readAll(file);
}

Result<std::string> readTextFile(std::string_view path) {
    auto bytes = readFileBytes(path);
    if (!bytes) {
        return std::move(bytes).error();
    }
    // Converted only once all bytes are in, so a CR LF pair split between two chunks still becomes
    // one line feed.
    return fromTextMode(*bytes);
}

Result<std::string> readTextFile(const ConfinedFolder& folder, std::string_view name) {
    InputFile file(folder, name);
    auto bytes = readAll(file);
    if (!bytes) {
        return std::move(bytes).error();
    }
    return fromTextMode(*bytes);
}

Result<void> writeTextFileAtomically(std::string_view path, std::string_view text, FileAccess access) {
    AtomicFile file(path);
    return writeWhole(file, text, access);
}

Result<void> writeTextFileAtomically(const ConfinedFolder& folder, std::string_view name,
                                     std::string_view text, FileAccess access) {
    // AtomicFile takes over the folder it is given, so it gets a duplicate with a descriptor of
    // its own and the caller's folder stays open.
    auto own = folder.duplicate();
    if (!own) {
        return std::move(own).error();
    }
    AtomicFile file(std::move(*own), name);
    return writeWhole(file, text, access);
}

} // namespace quarvel::platform
