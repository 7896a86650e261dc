/*
 * Looks for quarantined copies in the home folder that no drive letter reaches, and words a note
 * on how to reach them. The home folder is first compared with the roots of all drives; a match
 * ends the search. Otherwise the possible store folders are tried in turn, and the first one with
 * copies gives the note.
 */
#include "HomeStoreNote.h"

#include "platform/Drives.h"
#include "platform/FileOwner.h"
#include "platform/FolderListing.h"
#include "platform/HomeFolder.h"
#include "util/StoreNames.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace quarvel::cli {
namespace {

std::size_t copiesIn(const std::string& store) {
    std::vector<platform::FolderFile> entries;
    // A store that cannot be listed counts as empty, so it leads to no note.
    if (!platform::listFolderFiles(store, entries)) {
        return 0;
    }
    return static_cast<std::size_t>(std::ranges::count_if(entries, [](const platform::FolderFile& entry) {
        // The name must be longer than the extension: a file called just like the extension is not
        // a copy.
        return entry.name.size() > util::kStoredFileExtension.size() &&
               entry.name.ends_with(util::kStoredFileExtension);
    }));
}

bool anyDriveIs(const std::string& folder) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // The comparison is by text, and a letter without a root compares unequal.
        if (platform::driveRoot(letter) == folder) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<HiddenHomeStore> hiddenHomeStore() {
    const auto home = platform::homeFolder();
    if (!home || anyDriveIs(*home)) {
        return std::nullopt;
    }
    std::vector<std::string> names{std::string(util::kStoreFolderName)};
    // The store named after the user is a second candidate, added when the platform can tell the
    // user's id.
    if (const auto user = platform::effectiveUserId()) {
        names.push_back(util::userStoreName(*user));
    }
    for (const std::string& name : names) {
        const std::string store = *home + "/" + name;
        const auto own = platform::isOwnFolder(store);
        // An unknown owner counts like a foreign one: the folder's content is not looked at and
        // the loop goes on to the next name.
        const std::size_t copies = own && *own ? copiesIn(store) : 0;
        if (copies == 0) {
            continue;
        }
        const std::string counted = std::to_string(copies) +
                                    (copies == 1 ? " file quarantined in " : " files quarantined in ") +
                                    store + (copies == 1 ? " is" : " are") + " not listed: ";
        std::string why;
        // The variable being set, even to an empty text, decides which advice fits: extend the
        // drive table, or set HOME.
        if (std::getenv("QUARVEL_DRIVES") != nullptr) {
            const auto h = platform::driveRoot('H');
            why = (h ? "QUARVEL_DRIVES maps drive H to " + *h + ", not to your home folder "
                     : "QUARVEL_DRIVES maps no drive H to your home folder ") +
                  *home + "; add H=" + *home + " to it to list, restore or purge them";
        } else {
            why = "HOME is not set, so no drive H is your home folder " + *home + "; set HOME=" + *home +
                  " to list, restore or purge them";
        }
        return HiddenHomeStore{*home, store, copies, counted + why};
    }
    return std::nullopt;
}

} // namespace quarvel::cli
