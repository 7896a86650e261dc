#include "quarantine/KeptCopies.h"

#include "platform/FolderFiles.h"
#include "platform/LastError.h"
#include "platform/TextFile.h"
#include "util/StoreNames.h"

#include <cerrno>
#include <charconv>

namespace quarvel::quarantine {
namespace {

const std::string kFileName(util::kKeptCopiesFileName);

} // namespace

std::optional<KeptCopies> readKeptCopies(const platform::ConfinedFolder& store) {
    const auto text = platform::readTextFile(store, kFileName);
    if (!text) {
        if (text.error().notFound()) {
            return KeptCopies{};
        }
        return platform::fail(text.error().code, std::optional<KeptCopies>());
    }
    KeptCopies names;
    std::string_view rest = *text;
    while (!rest.empty()) {
        std::size_t length = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
        const std::size_t digits = static_cast<std::size_t>(end - rest.data());
        if (ec != std::errc() || digits >= rest.size() || rest[digits] != ' ' ||
            length + 1 > rest.size() - digits - 1 || rest[digits + 1 + length] != '\n') {
            return platform::fail(EBADMSG, std::optional<KeptCopies>());
        }
        names.emplace(rest.substr(digits + 1, length));
        rest.remove_prefix(digits + 1 + length + 1);
    }
    return names;
}

bool writeKeptCopies(const platform::ConfinedFolder& store, const KeptCopies& names) {
    if (names.empty()) {
        const auto removed = platform::removeFolderFile(store, kFileName);
        return removed || removed.error().notFound() || platform::fail(removed.error().code);
    }
    std::string text;
    for (const std::string& name : names) {
        text += std::to_string(name.size()) + " " + name + "\n";
    }
    const auto written =
        platform::writeTextFileAtomically(store, kFileName, text, platform::FileAccess::ownerOnly);
    return written || platform::fail(written.error().code);
}

} // namespace quarvel::quarantine
