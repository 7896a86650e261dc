#include "quarantine/IndexArchive.h"

#include <charconv>
#include <cstdint>

namespace quarvel::quarantine {
namespace {

constexpr std::string_view kSignature = "serialization::archive";
// The version written, and the newest read: a newer library may have changed the layout.
constexpr std::uint64_t kLibraryVersion = 18;
// From this library version on the map carries an item version after its count; older files
// have another layout, which this reading does not claim to know.
constexpr std::uint64_t kOldestLibraryVersion = 4;

// The tokens of a text archive, one space between them, read front to back.
class ArchiveTokens {
public:
    explicit ArchiveTokens(std::string_view text) : m_rest(text) {}

    // A decimal number, ASCII digits only, without leading zeros.
    std::optional<std::uint64_t> number() {
        if (!separator() || (m_rest.size() > 1 && m_rest[0] == '0' && m_rest[1] >= '0' && m_rest[1] <= '9')) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), value, 10);
        if (error != std::errc() || end == m_rest.data()) {
            return std::nullopt;
        }
        m_rest.remove_prefix(static_cast<std::size_t>(end - m_rest.data()));
        return value;
    }

    // A length, one space, and exactly that many bytes.
    std::optional<std::string_view> text() {
        const auto length = number();
        if (!length || m_rest.empty() || m_rest.front() != ' ' || *length > m_rest.size() - 1) {
            return std::nullopt;
        }
        const std::string_view bytes = m_rest.substr(1, static_cast<std::size_t>(*length));
        m_rest.remove_prefix(1 + bytes.size());
        return bytes;
    }

    // Tracking 0 and class version 0, as the index's classes are written. The archive library
    // takes a tracked index for one it has read already and loads nothing into it, and refuses
    // a newer class version.
    bool classInformation() {
        const auto tracking = number();
        const auto version = number();
        return tracking == 0u && version == 0u;
    }

    // Nothing left but blanks and line breaks: the closing line break, and what an editor adds.
    bool atEnd() const { return m_rest.find_first_not_of(" \t\r\n") == std::string_view::npos; }

private:
    // Every token but the first follows one space.
    bool separator() {
        if (m_first) {
            m_first = false;
            return true;
        }
        if (m_rest.empty() || m_rest.front() != ' ') {
            return false;
        }
        m_rest.remove_prefix(1);
        return true;
    }

    std::string_view m_rest;
    bool m_first = true;
};

void appendNumber(std::string& out, std::uint64_t value) {
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// One space, then the text's length, one space and its bytes.
void appendText(std::string& out, std::string_view text) {
    out += ' ';
    appendNumber(out, text.size());
    out += ' ';
    out.append(text);
}

} // namespace

std::string writeIndexArchive(const IndexEntries& entries) {
    // One walk of the map: a large index is mostly the time its nodes take to reach, and the
    // text grows geometrically at the cost of a copy, which is cheaper than a second walk.
    std::string out;
    out.reserve(64 + entries.size() * 48);
    out.append("22 serialization::archive ");
    appendNumber(out, kLibraryVersion);
    out.append(" 0 0 0 0 "); // the index and its map: untracked, class version 0
    appendNumber(out, entries.size());
    out.append(" 0"); // the item version
    bool first = true;
    for (const auto& [key, entry] : entries) {
        if (first) {
            out.append(" 0 0"); // the key-entry pair, with the first entry only
        }
        appendText(out, key);
        if (first) {
            out.append(" 0 0"); // the entry
            first = false;
        }
        appendText(out, entry.path);
        appendText(out, entry.info);
    }
    out += '\n';
    return out;
}

std::optional<IndexEntries> readIndexArchive(std::string_view text) {
    ArchiveTokens tokens(text);
    const auto signature = tokens.text();
    const auto library = tokens.number();
    if (signature != kSignature || !library || *library < kOldestLibraryVersion ||
        *library > kLibraryVersion) {
        return std::nullopt;
    }
    if (!tokens.classInformation() || !tokens.classInformation()) { // the index, its map
        return std::nullopt;
    }
    const auto count = tokens.number();
    const auto itemVersion = tokens.number();
    if (!count || itemVersion != 0u) { // the entries' class version, as with the class information
        return std::nullopt;
    }
    // Each entry takes bytes of the text, so a count beyond them ends at a missing token.
    // Keys come in the map's order: a key out of order or twice was not written by the map,
    // and a key twice would be read as one entry and the other lost at the next save. No key
    // is empty: the index never stores one, and could never find, mark or erase it.
    IndexEntries entries;
    std::optional<std::string_view> previous;
    for (std::uint64_t i = 0; i < *count; ++i) {
        if (i == 0 && !tokens.classInformation()) { // the key-entry pair
            return std::nullopt;
        }
        const auto key = tokens.text();
        if (!key || key->empty() || (previous && *key <= *previous) ||
            (i == 0 && !tokens.classInformation())) { // the entry
            return std::nullopt;
        }
        const auto path = tokens.text();
        const auto info = tokens.text();
        if (!path || !info) {
            return std::nullopt;
        }
        MarnIsolateModel entry;
        entry.path = *path;
        entry.info = *info;
        entries.emplace_hint(entries.end(), *key, std::move(entry)); // in order: at the end
        previous = key;
    }
    if (!tokens.atEnd()) {
        return std::nullopt;
    }
    return entries;
}

} // namespace quarvel::quarantine
