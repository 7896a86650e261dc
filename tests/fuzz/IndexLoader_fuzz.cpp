// The index loader over any archive text: it reads a text whole or not at all, what it reads
// costs no more than the text's own size, and a text it reads is saved back byte for byte.
#include "FuzzSupport.h"
#include "quarantine/MarnIsolateList.h"

#include <exception>
#include <string>

using quarvel::fuzz::require;
using quarvel::quarantine::MarnIsolateList;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarvel::fuzz::useSingleByteLocale();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(quarvel::fuzz::bytesOf(data, size));
    MarnIsolateList list;
    list.put("k", {});
    if (!list.fromArchiveText(text)) {
        require(list.entries().size() == 1 && list.find("k").path.empty(),
                "a refused text changed the index");
        return 0;
    }
    const auto entries = list.entries();
    std::size_t bytes = 0;
    for (const auto& [key, entry] : entries) {
        require(!entry.marked, "a loaded entry is marked");
        bytes += key.size() + entry.path.size() + entry.info.size();
    }
    require(bytes <= size, "the entries hold more bytes than the text");

    const std::string saved = list.toArchiveText();
    const std::string current = "22 serialization::archive 18 "; // the version the index writes
    if (text.starts_with(current)) { // after the last token: any blanks and line breaks, or none
        const std::string_view body(saved.data(), saved.size() - 1);
        require(text.starts_with(body) && text.find_first_not_of(" \t\r\n", body.size()) == std::string::npos,
                "a whole text is not saved back byte for byte");
    }
    MarnIsolateList again;
    require(again.fromArchiveText(saved), "a saved text cannot be read back");
    const auto back = again.entries();
    require(back.size() == entries.size(), "a saved text reads back other entries");
    for (auto one = entries.begin(), other = back.begin(); one != entries.end(); ++one, ++other) {
        require(one->first == other->first && one->second.path == other->second.path &&
                    one->second.info == other->second.info,
                "a saved text reads back other texts");
    }
    return 0;
}
