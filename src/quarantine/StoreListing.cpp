#include "quarantine/StoreListing.h"

#include "platform/FileRemoval.h"
#include "platform/FolderListing.h"
#include "quarantine/CopyRecords.h"
#include "util/FileHelpers.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

#include <set>
#include <string>
#include <vector>

namespace quarvel::quarantine {

StoreListing listStore(HeldStore& store, const std::string& drive) {
    StoreListing listing;
    MarnIsolateList& index = store.index;
    // Only an index read whole from its file says which stored files are orphans: one that
    // cannot be read lists what is known, its copies' records included, and deletes and saves
    // nothing; a missing one got its entries back from the records when the store was taken
    // (holdStore) and deletes nothing either. Copies kept without a record are never orphans.
    const bool readable = store.state != IndexFileState::unreadable;
    const auto kept = readKeptCopies(store.folder);
    const bool tidy = store.state == IndexFileState::loaded && kept.has_value();
    index.clearMarks();

    // One status query per entry, relative to the folder; a link is no stored file.
    std::vector<platform::FolderFile> files;
    if (auto listed = platform::listFolderFiles(store.folder, files); !listed) {
        listing.error = std::move(listed).error();
    }
    const std::string folder = util::storeFolder(drive);
    // The access lists kept beside copies, and those of the copies that stand.
    std::vector<std::string> lists;
    std::set<std::string> listsOfCopies;
    for (const auto& file : files) {
        const std::string pathText = folder + "\\" + file.name;
        if (!file.regular || util::isIndexFile(pathText)) {
            continue;
        }
        if (util::isAccessListFile(pathText)) {
            lists.push_back(file.name);
            continue;
        }
        const std::string key = util::fileNamePart(pathText, "\\", false);
        MarnIsolateModel entry = index.find(key);
        if (entry.path.empty() && !key.empty()) {
            // A copy whose entry the index lacks (an index older than the copy, a crash between
            // the two) has it back from its own record.
            if (auto recorded = recordedEntry(store.folder, file.name, key)) {
                entry = std::move(*recorded);
                if (readable) {
                    index.put(key, entry);
                    ++listing.entriesBack;
                }
            }
        }
        if (entry.path.empty()) {
            bool removed = false;
            if (kept && kept->contains(file.name)) {
                listing.kept.insert(file.name);
            } else if (tidy) {
                // The entry itself, by its name in the folder: a name here may hold a
                // backslash, which in a path text is a separator and would name another file.
                removed = platform::removeFolderFile(store.folder, file.name).has_value(); // else next time
            }
            if (!removed) {
                listsOfCopies.insert(util::accessListName(file.name));
            }
            continue;
        }
        listsOfCopies.insert(util::accessListName(file.name));
        index.mark(key, true);
        listing.files.push_back(MarnIsolateFile{util::fileTimeToMilliseconds(file.creationFileTime),
                                                file.size, entry.path, entry.info});
    }
    // A list whose copy went (a kill between the two) is a leftover, once every name was seen.
    if (tidy && !listing.error) {
        for (const std::string& list : lists) {
            if (!listsOfCopies.contains(list)) {
                static_cast<void>(platform::removeFolderFile(store.folder, list)); // tried again next time
            }
        }
    }
    if (listing.error || !readable) {
        if (kept) {
            listing.kept.insert(kept->begin(), kept->end()); // not seen is not gone
        }
        return listing; // what was not seen is neither purged nor saved
    }
    // Kept copies that went, or that an entry names now, are kept no more.
    if (kept && listing.kept != *kept) {
        static_cast<void>(writeKeptCopies(store.folder, listing.kept)); // tried again next time
    }
    const bool purged = index.purgeUnmarked();
    // An unchanged index file already holds these very bytes: writing it again would only make
    // every other process read it again.
    if (purged || listing.entriesBack > 0 || store.state == IndexFileState::missing) {
        if (auto saved = index.save(store.folder, kIndexName); !saved) {
            listing.saveError = std::move(saved).error();
        }
    }
    return listing;
}

} // namespace quarvel::quarantine
