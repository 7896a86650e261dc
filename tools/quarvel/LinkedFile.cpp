/*
 * Finds the file behind a link by opening it under ownership rules, and words the reason when that
 * is refused. An empty optional and an empty native path mean different things: the first says
 * there is no link to deal with, the second that there is one but it must not be used.
 */
#include "LinkedFile.h"

#include "OpenReasons.h"
#include "platform/AbsolutePath.h"
#include "platform/ConfinedFolder.h"
#include "platform/Drives.h"
#include "platform/FileOwner.h"

#include <cerrno>

namespace quarvel::cli {

std::optional<LinkedFile> linkedFile(const std::string& pathText) {
    const auto native = platform::toNativePath(pathText);
    if (!native) {
        return std::nullopt;
    }
    const auto absolute = platform::absolutePath(*native);
    if (!absolute) {
        return std::nullopt;
    }
    const auto standing = platform::standingEntry(*absolute);
    if (!standing || !standing->link) {
        return std::nullopt; // no link: the library says what stands there
    }
    // Folder by folder, the links at the end followed by the same rules as those on the way.
    std::string refused;
    const auto entry = platform::ConfinedFolder::openEntry(platform::NativePath(*absolute), true, &refused);
    if (!entry) {
        const int reason = entry.error().code;
        // ELOOP can also come from links that lead round in a circle, so the message about
        // ownership needs the path of a refused link as well.
        if (reason == ELOOP && !refused.empty()) {
            // The owner is looked up afresh and may be unreadable; the text then says "another
            // user".
            const auto owner = platform::standingEntry(refused);
            return LinkedFile{{},
                              "the link " + refused + " belongs to " +
                                  (owner ? platform::userText(owner->owner) : std::string("another user")) +
                                  " and is not followed"};
        }
        return LinkedFile{{}, "the link leads nowhere it can be followed: " + openFailureReason(reason)};
    }
    return LinkedFile{entry->resolvedPath(), {}};
}

std::string inTypedForm(const std::string& native, const std::string& typed) {
    if (platform::isDriveForm(typed)) {
        // Where no drive maps the file, the native path is shown instead.
        return platform::toDriveForm(native).value_or(native);
    }
    return native;
}

} // namespace quarvel::cli
