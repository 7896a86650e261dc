/*
 * Turns the clean verdicts into one block of bytes and back. The encoder writes the fields through
 * put and ends with a hash of everything before it; the decoder reads them in the same order
 * through Reader. Reader checks no lengths, so the decoder compares the key length and the entry
 * count with the bytes left before it reads on. The layout lives in both functions, which must
 * change together.
 */
#include "scan/VerdictCacheCodec.h"

#include <algorithm>
#include <vector>

namespace quarvel::scan {
namespace {

constexpr std::string_view kMagic = "QVCLEAN1";
constexpr std::size_t kEntrySize = 6 * 8;

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    }
    return hash;
}

// Lowest byte first, whatever the machine's own order: 300 in 4 bytes becomes 2c 01 00 00.
void put(std::string& out, std::uint64_t value, int bytes = 8) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// Reads little-endian numbers from the front of a text, which must hold them.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t left() const { return m_bytes.size(); }
    std::uint64_t number(int bytes = 8) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            // Without the unsigned cast a byte of 0x80 or more could be sign-extended and fill the
            // upper bits.
            value |= std::uint64_t{static_cast<unsigned char>(m_bytes[static_cast<std::size_t>(i)])}
                     << (8 * i);
        }
        m_bytes.remove_prefix(static_cast<std::size_t>(bytes));
        return value;
    }
    std::string_view take(std::size_t size) {
        const std::string_view part = m_bytes.substr(0, size);
        m_bytes.remove_prefix(size);
        return part;
    }

private:
    std::string_view m_bytes;
};

} // namespace

std::size_t CleanFileKeyHash::operator()(const CleanFileKey& key) const noexcept {
    std::uint64_t hash = 0;
    for (const std::uint64_t part :
         {key.device, key.file, static_cast<std::uint64_t>(key.size),
          static_cast<std::uint64_t>(key.modifiedNs), static_cast<std::uint64_t>(key.changedNs)}) {
        hash = (hash ^ part) * 0x9e3779b97f4a7c15;
        // Multiplication carries differences only upwards, so the high bits are folded back into
        // the low ones.
        hash ^= hash >> 29;
    }
    return static_cast<std::size_t>(hash);
}

std::string encodeVerdictCache(const VerdictCacheContent& content) {
    std::vector<std::pair<CleanFileKey, std::int64_t>> files(content.files.begin(), content.files.end());
    if (files.size() > kMaxCachedFiles) {
        // The most recently seen stay.
        std::nth_element(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(kMaxCachedFiles),
                         files.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        // nth_element has only moved the newest entries to the front, unsorted, so cutting the
        // tail drops the older ones.
        files.resize(kMaxCachedFiles);
    }
    std::string out;
    out.reserve(kMagic.size() + 4 + content.engineKey.size() + 8 + files.size() * kEntrySize + 8);
    out.append(kMagic);
    put(out, content.engineKey.size(), 4);
    out.append(content.engineKey);
    put(out, files.size());
    for (const auto& [key, seen] : files) {
        put(out, key.device);
        put(out, key.file);
        put(out, static_cast<std::uint64_t>(key.size));
        put(out, static_cast<std::uint64_t>(key.modifiedNs));
        put(out, static_cast<std::uint64_t>(key.changedNs));
        put(out, static_cast<std::uint64_t>(seen));
    }
    // The hash is computed before put appends to out, so it does not cover itself.
    put(out, fnv1a(out));
    return out;
}

std::optional<VerdictCacheContent> decodeVerdictCache(std::string_view bytes) {
    // The smallest file, with an empty key and no entries, has 8 + 4 + 8 + 8 = 28 bytes; this also
    // keeps the subtraction below from wrapping.
    if (bytes.size() < kMagic.size() + 4 + 8 + 8 || bytes.substr(0, kMagic.size()) != kMagic) {
        return std::nullopt;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader reader(bytes);
    reader.take(kMagic.size());
    const std::size_t keyLength = reader.number(4);
    if (keyLength > kMaxEngineKeyLength || reader.left() < keyLength + 8 + 8) {
        return std::nullopt;
    }
    VerdictCacheContent content;
    content.engineKey = std::string(reader.take(keyLength));
    const std::uint64_t count = reader.number();
    // The count is bounded first, so the product cannot overflow. Two entries need exactly 2 * 48
    // + 8 = 104 bytes left, which lets the loop read without checks.
    if (count > kMaxCachedFiles || reader.left() != count * kEntrySize + 8) {
        return std::nullopt;
    }
    content.files.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        CleanFileKey key;
        key.device = reader.number();
        key.file = reader.number();
        key.size = static_cast<std::int64_t>(reader.number());
        key.modifiedNs = static_cast<std::int64_t>(reader.number());
        key.changedNs = static_cast<std::int64_t>(reader.number());
        const auto seen = static_cast<std::int64_t>(reader.number());
        auto [at, added] = content.files.emplace(key, seen);
        if (!added) {
            // A file may repeat a key, though the encoder's map never does; seen at 100 and then
            // 50, it keeps 100.
            at->second = std::max(at->second, seen);
        }
    }
    if (reader.number() != fnv1a(body)) {
        return std::nullopt;
    }
    return content;
}

} // namespace quarvel::scan
