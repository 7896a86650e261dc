#include "StoreRefusal.h"

#include "QuarantinePaths.h"
#include "platform/FileOwner.h"
#include "util/StoreNames.h"

namespace quarvel::cli {
namespace {

// The store folder text of the user's own name beside the drive's store; nothing when the
// user's id cannot be read.
std::optional<std::string> userStoreFolder(const std::string& letter) {
    const auto user = platform::effectiveUserId();
    if (!user) {
        return std::nullopt;
    }
    return util::storeFolder(letter, util::userStoreName(*user));
}

// Why what stands at a store folder text is not the user's store; nothing when it is the user's
// own folder, or nothing stands there.
std::optional<std::string> notOwn(const std::string& store, bool* missing = nullptr) {
    const auto standing = platform::standingEntry(store);
    if (missing != nullptr) {
        *missing = !standing;
    }
    if (!standing) {
        return std::nullopt;
    }
    if (standing->link) {
        return "is a link (to " + standing->linkTarget + ") made by " + platform::userText(standing->owner);
    }
    if (!standing->folder) {
        return "is not a folder";
    }
    if (standing->owner != platform::effectiveUser()) {
        return "belongs to " + platform::userText(standing->owner) + ", not to you (" +
               platform::userText(platform::effectiveUser()) + ")";
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> storeRefusal(char drive) {
    const std::string letter(1, drive);
    std::string store = util::storeFolder(letter);
    auto what = notOwn(store);
    if (what) {
        // Another user's at the drive's store name: the user's own one beside it is what counts.
        const auto own = userStoreFolder(letter);
        if (!own) {
            return std::nullopt;
        }
        store = *own;
        what = notOwn(store);
    }
    if (!what) {
        return std::nullopt;
    }
    return "the quarantine folder " + store + " (" + nativeOf(store) + ") " + *what +
           "; a quarantine is used only as a real folder of its own user's, and this one is left as it is. "
           "Map a drive of your own for it, for example QUARVEL_DRIVES=\"" +
           letter + "=$HOME/quarantine-" + letter +
           "\" (files under your home folder are on drive H, whose store is ~/.KVXISOLateDrive)";
}

std::vector<std::string> ownStoreFolders(char drive) {
    const std::string letter(1, drive);
    std::vector<std::string> folders;
    for (auto store : {std::optional(util::storeFolder(letter)), userStoreFolder(letter)}) {
        bool missing = false;
        if (store && !notOwn(*store, &missing) && !missing) {
            folders.push_back(std::move(*store));
        }
    }
    return folders;
}

std::string storeInUse(char drive) {
    const std::string letter(1, drive);
    std::string store = util::storeFolder(letter);
    if (notOwn(store)) {
        if (auto own = userStoreFolder(letter)) {
            return std::move(*own);
        }
    }
    return store;
}

std::optional<std::string> foreignStoreNote(char drive) {
    const std::string letter(1, drive);
    const std::string store = util::storeFolder(letter);
    const auto what = notOwn(store);
    const auto own = userStoreFolder(letter);
    if (!what || !own) {
        return std::nullopt;
    }
    return "the quarantine folder " + store + " (" + nativeOf(store) + ") " + *what +
           "; it is left alone, and your quarantine of this drive is " + *own;
}

} // namespace quarvel::cli
