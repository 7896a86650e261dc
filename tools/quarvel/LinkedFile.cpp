#include "LinkedFile.h"

#include "OpenReasons.h"
#include "platform/ConfinedFolder.h"
#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/SymbolicLink.h"

#include <cerrno>
#include <filesystem>

namespace quarvel::cli {
namespace {

constexpr int kMaxLinks = 40; // as the system's own limit

LinkedFile problem(std::string text) {
    return {{}, std::move(text)};
}

std::string refusal(const std::string& link, unsigned owner) {
    return "the link " + link + " belongs to another user (uid " + std::to_string(owner) +
           ") and is not followed";
}

} // namespace

std::optional<LinkedFile> linkedFile(const std::string& pathText) {
    const auto native = platform::toNativePath(pathText);
    if (!native) {
        return std::nullopt;
    }
    std::error_code error;
    std::string current = std::filesystem::absolute(*native, error).lexically_normal().string();
    if (error) {
        return std::nullopt;
    }
    for (int links = 0;; ++links) {
        const auto link = platform::readSymbolicLink(current);
        if (!link) {
            const int reason = platform::lastError();
            if (links == 0) {
                return std::nullopt; // no link: the library says what stands there
            }
            if (reason == EINVAL) {
                return LinkedFile{current, {}};
            }
            return problem("the link leads to " + current + ": " + openFailureReason(reason));
        }
        if (!link->trusted) {
            return problem(refusal(current, link->owner));
        }
        if (links == kMaxLinks) {
            return problem("too many links from " + pathText);
        }
        // The target's folder is opened by the library's rules for links on the way; its name
        // is looked at again in the next round.
        const std::filesystem::path written(link->target);
        const std::filesystem::path joined =
            written.is_absolute() ? written : std::filesystem::path(current).parent_path() / written;
        std::filesystem::path folder = joined.parent_path();
        std::string name = joined.filename().string();
        if (name.empty() || name == "." || name == "..") {
            folder = joined;
            name.clear();
        }
        std::string refused;
        const auto opened = platform::ConfinedFolder::open(folder.string(),
                                                           platform::ConfinedFolder::Missing::fail, &refused);
        if (!opened) {
            const int reason = platform::lastError();
            if (reason == ELOOP && !refused.empty()) {
                return problem("the link " + refused + " on the way to " + joined.string() +
                               " belongs to another user and is not followed");
            }
            return problem("the link leads to " + joined.string() + ": " + openFailureReason(reason));
        }
        current = opened->resolvedPath();
        if (!name.empty()) {
            current = platform::joinPath(current, name);
        }
    }
}

std::string inTypedForm(const std::string& native, const std::string& typed) {
    if (platform::isDriveForm(typed)) {
        return platform::toDriveForm(native).value_or(native);
    }
    return native;
}

} // namespace quarvel::cli
