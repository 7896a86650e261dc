#include "quarantine/CopyRecord.h"

#include <boost/crc.hpp>
#include <type_traits>

namespace quarvel::quarantine {
namespace {

constexpr std::string_view kMagic = "QVCR";
constexpr unsigned char kVersion = 1;
constexpr std::size_t kCheckSize = 4;

std::uint32_t checkOf(std::string_view bytes) {
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

template <class Integer> void putInteger(std::string& out, Integer value) {
    auto bits = static_cast<std::make_unsigned_t<Integer>>(value);
    for (std::size_t i = 0; i < sizeof(Integer); ++i) {
        out.push_back(static_cast<char>(bits & 0xFF));
        bits = static_cast<decltype(bits)>(bits >> 8);
    }
}

void putText(std::string& out, std::string_view text) {
    putInteger(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

// Takes bytes from the front of a record; every take checks that they are there.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_rest(bytes) {}

    template <class Integer> std::optional<Integer> integer() {
        if (m_rest.size() < sizeof(Integer)) {
            return std::nullopt;
        }
        std::make_unsigned_t<Integer> bits = 0;
        for (std::size_t i = sizeof(Integer); i-- > 0;) {
            bits = static_cast<decltype(bits)>((bits << 8) | static_cast<unsigned char>(m_rest[i]));
        }
        m_rest.remove_prefix(sizeof(Integer));
        return static_cast<Integer>(bits);
    }

    std::optional<std::string> text() {
        const auto length = integer<std::uint32_t>();
        if (!length || *length > m_rest.size()) {
            return std::nullopt;
        }
        std::string text(m_rest.substr(0, *length));
        m_rest.remove_prefix(*length);
        return text;
    }

    bool atEnd() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};

} // namespace

std::string encodeCopyRecord(const CopyRecord& record) {
    std::string out(kMagic);
    out.push_back(static_cast<char>(kVersion));
    putText(out, record.path);
    putText(out, record.info);
    putInteger(out, record.timeMs);
    putInteger(out, record.size);
    putInteger(out, checkOf(out));
    return out;
}

std::optional<CopyRecord> decodeCopyRecord(std::string_view bytes) {
    if (bytes.size() < kMagic.size() + 1 + kCheckSize || !bytes.starts_with(kMagic) ||
        static_cast<unsigned char>(bytes[kMagic.size()]) != kVersion) {
        return std::nullopt;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - kCheckSize);
    Reader check(bytes.substr(body.size()));
    if (check.integer<std::uint32_t>() != checkOf(body)) {
        return std::nullopt;
    }
    Reader reader(body.substr(kMagic.size() + 1));
    CopyRecord record;
    auto path = reader.text();
    auto info = path ? reader.text() : std::nullopt;
    const auto time = info ? reader.integer<std::int64_t>() : std::nullopt;
    const auto size = time ? reader.integer<std::int64_t>() : std::nullopt;
    if (!size || !reader.atEnd()) {
        return std::nullopt;
    }
    return CopyRecord{std::move(*path), std::move(*info), *time, *size};
}

} // namespace quarvel::quarantine
