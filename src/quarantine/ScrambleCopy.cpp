#include "quarantine/ScrambleCopy.h"

#include "platform/InputFile.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quarvel::quarantine {
namespace {

// Small enough to stay in the processor cache between the read, the transform and the write,
// large enough that the calls cost little beside the copying.
constexpr std::size_t kChunkSize = 256 << 10;

// offset: the position of chunk[0] in the file.
void scramble(std::vector<char>& chunk, std::size_t size, std::uint64_t offset, std::string_view key) {
    std::size_t i = 0;
    for (; i < size && offset + i < key.size(); ++i) {
        chunk[i] = static_cast<char>(chunk[i] ^ key[offset + i]);
    }
    if (key.empty()) {
        return;
    }
    const char first = key.front();
    std::for_each(chunk.begin() + static_cast<std::ptrdiff_t>(i),
                  chunk.begin() + static_cast<std::ptrdiff_t>(size),
                  [first](char& c) { c = static_cast<char>(c ^ first); });
}

} // namespace

std::optional<platform::FileIdentity> scrambleInto(const std::string& source, platform::AtomicFile& output,
                                                   const std::string& key, KeptMetadata keep) {
    platform::InputFile input(source);
    return scrambleInto(input, output, key, keep);
}

std::optional<platform::FileIdentity> scrambleInto(platform::InputFile& input, platform::AtomicFile& output,
                                                   const std::string& key, KeptMetadata keep) {
    // The copy is no more readable than its source: a private file stays private in the store and
    // comes back with the same permissions.
    if (!input.isOpen() || !output.isOpen() || !output.setPermissions(input.permissions()) ||
        (keep.owner && !output.setOwnerWherePermitted(input.owner(), input.group()))) {
        return std::nullopt;
    }
    input.expectSequentialReading();
    // The key ends at its first zero character.
    const std::string_view keyText(key.c_str());
    std::vector<char> chunk(kChunkSize);
    std::uint64_t offset = 0;
    for (;;) {
        const auto got = input.read(chunk.data(), chunk.size());
        if (!got) {
            return std::nullopt;
        }
        if (*got == 0) {
            break;
        }
        scramble(chunk, *got, offset, keyText);
        if (!output.write(chunk.data(), *got)) {
            return std::nullopt;
        }
        offset += *got;
    }
    // Last: writing moves the modification time on.
    if (keep.modificationTime && !output.setModificationTime(input.modifiedNs())) {
        return std::nullopt;
    }
    return input.identity();
}

bool scrambleCopy(const std::string& source, const std::string& target, const std::string& key,
                  platform::Durability durability) {
    if (!platform::InputFile(source).isOpen()) {
        return false; // no temporary file for a source that cannot be read
    }
    platform::AtomicFile output(target);
    if (durability == platform::Durability::flushed) {
        output.flushWhileWriting();
    }
    return scrambleInto(source, output, key).has_value() && output.commit(durability);
}

} // namespace quarvel::quarantine
