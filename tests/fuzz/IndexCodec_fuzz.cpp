// The index codec against the archive library, both ways. The input read as an archive text:
// what the codec accepts, the library reads to the same entries, and the codec writes back.
// The input read as entries (a length byte and that many bytes, for key, path and info in
// turn): what the library writes of them, the codec reads to the same entries and writes to
// the same bytes.
#include "FuzzSupport.h"
#include "quarantine/IndexArchive.h"
#include "support/BoostIndexArchive.h"

#include <algorithm>
#include <exception>
#include <string>

using quarvel::fuzz::require;
using quarvel::quarantine::IndexEntries;

namespace {

bool sameEntries(const IndexEntries& one, const IndexEntries& other) {
    return one.size() == other.size() &&
           std::equal(one.begin(), one.end(), other.begin(), [](const auto& a, const auto& b) {
               return a.first == b.first && a.second.path == b.second.path &&
                      a.second.info == b.second.info && !a.second.marked;
           });
}

void asArchiveText(const std::string& text) {
    const auto read = quarvel::quarantine::readIndexArchive(text);
    if (!read) {
        return;
    }
    // Every length and count was checked against the text, so the library's reading is safe.
    IndexEntries boost;
    try {
        boost = quarvel::test::boostRead(text);
    } catch (const std::exception&) {
        require(false, "the codec accepts a text the library refuses");
    }
    require(sameEntries(*read, boost), "the codec reads other entries than the library");

    const std::string written = quarvel::quarantine::writeIndexArchive(*read);
    const std::string body = written.substr(0, written.size() - 1); // without its line break
    const auto versionEnd = text.find(' ', 26);
    if (text.compare(26, versionEnd - 26, "18") == 0) {
        require(text.starts_with(body) && text.find_first_not_of(" \t\r\n", body.size()) == std::string::npos,
                "an accepted text is not written back byte for byte");
    }
}

void asEntries(std::string_view bytes) {
    IndexEntries entries;
    const auto field = [&bytes] {
        const std::size_t length = bytes.empty() ? 0 : static_cast<unsigned char>(bytes.front()) % 64;
        bytes.remove_prefix(bytes.empty() ? 0 : 1);
        const std::string_view text = bytes.substr(0, length);
        bytes.remove_prefix(text.size());
        return std::string(text);
    };
    while (!bytes.empty()) {
        std::string key = field();
        quarvel::quarantine::MarnIsolateModel entry;
        entry.path = field();
        entry.info = field();
        if (!key.empty()) {
            entries.insert_or_assign(std::move(key), std::move(entry));
        }
    }
    std::string boost = quarvel::test::boostWritten(entries);
    const auto versionEnd = boost.find(' ', 26);
    boost.replace(26, versionEnd - 26, "18"); // the version this codec writes
    require(quarvel::quarantine::writeIndexArchive(entries) == boost, "the codec writes other bytes");
    const auto read = quarvel::quarantine::readIndexArchive(boost);
    require(read && sameEntries(*read, entries), "the codec does not read what the library wrote");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarvel::fuzz::useSingleByteLocale();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = quarvel::fuzz::bytesOf(data, size);
    asArchiveText(std::string(bytes));
    asEntries(bytes);
    return 0;
}
