#include "quarantine/RepairStore.h"

#include "platform/FolderFiles.h"
#include "platform/LastError.h"
#include "quarantine/CopyRecords.h"
#include "quarantine/HeldStore.h"
#include "quarantine/IsolateSource.h"
#include "quarantine/KeptCopies.h"
#include "quarantine/QuarantineStore.h"
#include "quarantine/StoreListing.h"
#include "quarantine/StoredPath.h"
#include "util/StoreNames.h"

#include <cerrno>
#include <chrono>

namespace quarvel::quarantine {
namespace {

// Renames the damaged index aside: the prefix, the time in ms, a number when that name is taken.
std::optional<std::string> setAside(const platform::ConfinedFolder& store) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const std::string stem = std::string(util::kDamagedIndexPrefix) + std::to_string(now.count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name =
            stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + std::string(util::kDescExtension);
        const auto renamed = platform::renameFolderFile(store, kIndexName, name);
        if (renamed) {
            return name;
        }
        if (renamed.error().code != EEXIST) {
            platform::setLastError(renamed.error().code);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A kept-copies file that cannot be read is written anew: every copy that neither an entry nor a
// record names is kept, as after a lost index.
bool rewriteKeptCopies(const platform::ConfinedFolder& store, const std::string& drive,
                       const MarnIsolateList& index) {
    if (readKeptCopies(store)) {
        return true;
    }
    std::vector<StoredCopy> copies;
    if (!storedCopies(store, drive, copies)) {
        return false;
    }
    KeptCopies kept;
    for (const StoredCopy& copy : copies) {
        if (index.find(copy.key).path.empty() && !recordedEntry(store, copy.name, copy.key)) {
            kept.insert(copy.name);
        }
    }
    return writeKeptCopies(store, kept);
}

} // namespace

RepairOutcome repairStore(const std::string& drive) {
    std::lock_guard lock(quarantineLock());
    RepairOutcome outcome;
    if (holdsNul(drive)) {
        platform::setLastError(EINVAL);
        return outcome;
    }
    auto store = holdStore(drive, driveRootOf(drive), StoreUse::existing);
    if (!store) {
        return outcome; // ENOENT: no store; or not this user's own
    }
    outcome.storeName = store->name;
    MarnIsolateList& index = store->index;
    if (store->state == IndexFileState::missing) {
        // Taking the store brought back what the records hold (holdStore): the whole index now.
        outcome.entriesBack = index.entries().size();
    } else if (store->state == IndexFileState::unreadable) {
        // Nothing of it is trusted: the records alone make the new index. The copies that none
        // names are kept before the damaged file goes aside, so that no listing in between takes
        // them for orphans; a kill after that leaves a missing index, which rebuilds the same.
        index.clear();
        const Recovery recovery = recoverEntries(store->folder, drive, index);
        if (!recovery.complete) {
            return outcome;
        }
        auto aside = setAside(store->folder);
        if (!aside) {
            return outcome;
        }
        outcome.damagedName = std::move(*aside);
        outcome.entriesBack = recovery.entriesBack;
        store->state = IndexFileState::missing;
    }
    if (store->state == IndexFileState::missing && !index.save(store->folder, kIndexName)) {
        return outcome;
    }
    if (!rewriteKeptCopies(store->folder, drive, index)) {
        return outcome;
    }
    store->state = IndexFileState::loaded;
    StoreListing listing = listStore(*store, drive);
    if (!listing.complete || listing.saveError != 0) {
        platform::setLastError(listing.complete ? listing.saveError : listing.error);
        return outcome;
    }
    outcome.entriesBack += listing.entriesBack;
    outcome.withoutRecord.assign(listing.kept.begin(), listing.kept.end());
    outcome.done = true;
    platform::setLastError(0);
    return outcome;
}

} // namespace quarvel::quarantine
