/*
 * Words the failures of a drive's store for the commands that read all of it, and counts the
 * copies that are still there. The count goes into the message about an unreadable store, so that
 * the person learns the files are kept even though they cannot be listed. Each report ends as
 * either one JSON record or one line on the error output, with the same text in both.
 */
#include "StoreReport.h"

#include "Console.h"
#include "JsonText.h"
#include "OpenReasons.h"
#include "QuarantinePaths.h"
#include "StoreRefusal.h"
#include "platform/FolderListing.h"
#include "util/StoreNames.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace quarvel::cli {

// The stored copies in the user's own store folders of a drive, or nothing when one cannot be read.
std::optional<std::size_t> storedCopies(char drive) {
    // A user can have two store folders on one drive, and their counts are added up. One that
    // cannot be listed makes the whole count unknown, as a partial sum would understate what is
    // kept. With no store folder at all the answer is 0.
    std::size_t count = 0;
    for (const std::string& store : ownStoreFolders(drive)) {
        std::vector<platform::FolderFile> entries;
        if (!platform::listFolderFiles(nativeOf(store), entries)) {
            return std::nullopt;
        }
        count +=
            static_cast<std::size_t>(std::ranges::count_if(entries, [](const platform::FolderFile& entry) {
                // The name must be longer than the extension, so a file called just the extension
                // is not counted as a copy.
                return entry.name.size() > util::kStoredFileExtension.size() &&
                       entry.name.ends_with(util::kStoredFileExtension);
            }));
    }
    return count;
}

void reportUnreadableStore(std::string_view command, char drive, int error, bool json) {
    const std::string letter(1, drive);
    const auto copies = storedCopies(drive);
    // The verb belongs to the count: 1 gives "1 stored copy is", 0 gives "0 stored copies are",
    // and an unknown count gives "its stored copies are". Both messages below add "kept" after it.
    const std::string kept =
        copies ? std::to_string(*copies) + (*copies == 1 ? " stored copy is" : " stored copies are")
               : "its stored copies are";
    std::string text;
    // EIO is the sign for a damaged index, which has a repair command to offer. Any other error
    // concerns the folder itself and is explained by its errno reason.
    if (error == EIO) {
        const std::string index = util::indexFileName(letter);
        text = "the quarantine index " + index + " (" + nativeOf(index) + ") cannot be read; " + kept +
               " kept; nothing changes until it is repaired: quarvel repair " + letter;
    } else {
        const std::string store = util::storeFolder(letter);
        text = "the quarantine folder " + store + " (" + nativeOf(store) +
               ") cannot be read: " + openFailureReason(error) + "; " + kept + " kept";
    }
    if (json) {
        Json object{{"type", "error"}, {"drive", letter}, {"code", error}, {"text", text}};
        // The member is left out when the count is unknown, so that it cannot be mistaken for 0.
        if (copies) {
            object["stored_copies"] = *copies;
        }
        printJsonLine(object);
    } else {
        Console::instance().err("quarvel " + std::string(command) + ": drive " + letter + ": " + text);
    }
}

void reportStoreRefused(std::string_view command, char drive, const std::string& refused, bool json) {
    const std::string letter(1, drive);
    // Any command name other than "list" gets the purge wording.
    const std::string text = (command == "list" ? "not listed: " : "not purged: ") + refused;
    if (json) {
        // A refusal brings only a text and no errno, so the record carries EACCES as its code.
        printJsonLine(Json{{"type", "error"}, {"drive", letter}, {"code", EACCES}, {"text", text}});
    } else {
        Console::instance().err("quarvel " + std::string(command) + ": drive " + letter + ": " + text);
    }
}

} // namespace quarvel::cli
