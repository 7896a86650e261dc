#include "quarantine/ScrambleCopy.h"

#include "platform/InputFile.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace quarvel::quarantine {
namespace {

// Small enough to stay in the processor cache between the read, the transform and the write,
// large enough that the calls cost little beside the copying.
constexpr std::size_t kChunkSize = 256 << 10;

// Bytes past the key all see its first character: that part goes a word at a time, in blocks of
// a fixed number of words, which GCC and Clang turn into vector operations at -O2 as well.
void xorWord(char* at, std::uint64_t pattern) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    word ^= pattern;
    std::memcpy(at, &word, sizeof word);
}

void xorWithByte(char* data, std::size_t size, char value) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    constexpr std::size_t kBlock = 8 * kWord;
    const std::uint64_t pattern = std::uint64_t{0x0101010101010101} * static_cast<unsigned char>(value);
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        for (std::size_t k = 0; k < kBlock; k += kWord) {
            xorWord(data + i + k, pattern);
        }
    }
    for (; i + kWord <= size; i += kWord) {
        xorWord(data + i, pattern);
    }
    for (; i < size; ++i) {
        data[i] = static_cast<char>(data[i] ^ value);
    }
}

// offset: the position of chunk[0] in the file.
void scramble(std::vector<char>& chunk, std::size_t size, std::uint64_t offset, std::string_view key) {
    std::size_t i = 0;
    for (; i < size && offset + i < key.size(); ++i) {
        chunk[i] = static_cast<char>(chunk[i] ^ key[offset + i]);
    }
    if (!key.empty()) {
        xorWithByte(chunk.data() + i, size - i, key.front());
    }
}

} // namespace

platform::Result<platform::FileIdentity> scrambleInto(const std::string& source, platform::AtomicFile& output,
                                                      const std::string& key, KeptMetadata keep) {
    platform::InputFile input(source);
    return scrambleInto(input, output, key, keep);
}

platform::Result<platform::FileIdentity> scrambleInto(platform::InputFile& input,
                                                      platform::AtomicFile& output, const std::string& key,
                                                      KeptMetadata keep) {
    // The copy is no more readable than its source: a private file stays private in the store and
    // comes back with the same permissions.
    if (!input.isOpen()) {
        return input.openError();
    }
    if (auto limited = output.setPermissions(input.permissions()); !limited) {
        return std::move(limited).error();
    }
    if (keep.owner) {
        if (auto owned = output.setOwnerWherePermitted(input.owner(), input.group()); !owned) {
            return std::move(owned).error();
        }
    }
    input.expectSequentialReading();
    // The key ends at its first zero character.
    const std::string_view keyText(key.c_str());
    std::vector<char> chunk(kChunkSize);
    std::uint64_t offset = 0;
    for (;;) {
        const auto got = input.read(chunk.data(), chunk.size());
        if (!got) {
            return got.error();
        }
        if (*got == 0) {
            break;
        }
        scramble(chunk, *got, offset, keyText);
        if (auto written = output.write(chunk.data(), *got); !written) {
            return std::move(written).error();
        }
        offset += *got;
    }
    // Last: writing moves the modification time on.
    if (keep.modificationTime) {
        if (auto timed = output.setModificationTime(input.modifiedNs()); !timed) {
            return std::move(timed).error();
        }
    }
    return input.identity();
}

platform::Result<void> scrambleCopy(const std::string& source, const std::string& target,
                                    const std::string& key, platform::Durability durability) {
    if (const platform::InputFile input(source); !input.isOpen()) {
        return input.openError(); // no temporary file for a source that cannot be read
    }
    platform::AtomicFile output(target);
    if (durability == platform::Durability::flushed) {
        output.flushWhileWriting();
    }
    if (auto copied = scrambleInto(source, output, key); !copied) {
        return std::move(copied).error();
    }
    return output.commit(durability);
}

} // namespace quarvel::quarantine
