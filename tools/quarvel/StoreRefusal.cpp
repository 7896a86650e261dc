/*
 * Explains in one sentence why a drive's store folder is refused, or returns nothing when the
 * folder is missing or is a real one of the effective user. It only inspects what stands there and
 * changes nothing.
 */
#include "StoreRefusal.h"

#include "QuarantinePaths.h"
#include "platform/FileOwner.h"
#include "util/StoreNames.h"

namespace quarvel::cli {

std::optional<std::string> storeRefusal(char drive) {
    const std::string store = util::storeFolder(std::string(1, drive));
    const auto standing = platform::standingEntry(store);
    if (!standing) {
        return std::nullopt;
    }
    std::string what;
    // The link test comes first, so a link is refused even when the user owns it.
    if (standing->link) {
        what = "is a link (to " + standing->linkTarget + ") made by " + platform::userText(standing->owner);
    } else if (!standing->folder) {
        what = "is not a folder";
    } else if (standing->owner != platform::effectiveUser()) {
        what = "belongs to " + platform::userText(standing->owner) + ", not to you (" +
               platform::userText(platform::effectiveUser()) + ")";
    } else {
        return std::nullopt;
    }
    // For drive D the example reads QUARVEL_DRIVES="D=$HOME/quarantine-D"; $HOME stays literal for
    // the shell to expand.
    return "the quarantine folder " + store + " (" + nativeOf(store) + ") " + what +
           "; a quarantine is used only as a real folder of its own user's, and this one is left as it is. "
           "Map a drive of your own for it, for example QUARVEL_DRIVES=\"" +
           std::string(1, drive) + "=$HOME/quarantine-" + std::string(1, drive) +
           "\" (files under your home folder are on drive H, whose store is ~/.KVXISOLateDrive)";
}

} // namespace quarvel::cli
