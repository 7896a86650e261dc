/*
 * Turns a set of names into the text of one store file and back. Each line carries its name's
 * length, so the reader cuts by count and a name may itself hold spaces or line feeds.
 */
#include "quarantine/KeptCopies.h"

#include "platform/FileRemoval.h"
#include "platform/TextFile.h"
#include "util/StoreNames.h"

#include <cerrno>
#include <charconv>

namespace quarvel::quarantine {
namespace {

const std::string kFileName(util::kKeptCopiesFileName);

} // namespace

platform::Result<KeptCopies> readKeptCopies(const platform::ConfinedFolder& store) {
    const auto text = platform::readTextFile(store, kFileName);
    if (!text) {
        if (text.error().notFound()) {
            return KeptCopies{};
        }
        return text.error();
    }
    KeptCopies names;
    std::string_view rest = *text;
    while (!rest.empty()) {
        std::size_t length = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
        const std::size_t digits = static_cast<std::size_t>(end - rest.data());
        // Tested left to right, stopping at the first failure: a number, a space after it, room
        // for the name and its line feed. For a line holding "2 ab", digits is 1, the name starts
        // at 2 and the line feed is at 4. One bad line refuses the whole file, so no partial set
        // is returned.
        if (ec != std::errc() || digits >= rest.size() || rest[digits] != ' ' ||
            length + 1 > rest.size() - digits - 1 || rest[digits + 1 + length] != '\n') {
            return platform::failure(EBADMSG, "readTextFile", kFileName);
        }
        names.emplace(rest.substr(digits + 1, length));
        rest.remove_prefix(digits + 1 + length + 1);
    }
    return names;
}

platform::Result<void> writeKeptCopies(const platform::ConfinedFolder& store, const KeptCopies& names) {
    if (names.empty()) {
        auto removed = platform::removeFolderFile(store, kFileName);
        // A file already gone is the wanted state.
        if (!removed && !removed.error().notFound()) {
            return std::move(removed).error();
        }
        return {};
    }
    std::string text;
    for (const std::string& name : names) {
        text += std::to_string(name.size()) + " " + name + "\n";
    }
    return platform::writeTextFileAtomically(store, kFileName, text, platform::FileAccess::ownerOnly);
}

} // namespace quarvel::quarantine
