#include "quarantine/RepairStore.h"

#include "platform/FolderCreation.h"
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
platform::Result<std::string> setAside(const platform::ConfinedFolder& store) {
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
            return renamed.error();
        }
    }
    return platform::failure(EEXIST, "rename", stem);
}

// A kept-copies file that cannot be read is written anew: every copy that neither an entry nor a
// record names is kept, as after a lost index.
platform::Result<void> rewriteKeptCopies(const platform::ConfinedFolder& store, const std::string& drive,
                                         const MarnIsolateList& index) {
    if (readKeptCopies(store)) {
        return {};
    }
    std::vector<StoredCopy> copies;
    if (auto listed = storedCopies(store, drive, copies); !listed) {
        return listed;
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
    const auto failed = [&outcome](platform::Error error) {
        outcome.failure = std::move(error);
        return std::move(outcome);
    };
    if (holdsNul(drive)) {
        return failed(platform::failure(EINVAL, "repairStore", drive));
    }
    auto store = holdStore(drive, driveRootOf(drive), StoreUse::existing);
    if (!store) {
        return failed(std::move(store).error().error); // ENOENT: no store; or not this user's own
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
        Recovery recovery = recoverEntries(store->folder, drive, index);
        if (recovery.error) {
            return failed(std::move(*recovery.error));
        }
        auto aside = setAside(store->folder);
        if (!aside) {
            return failed(std::move(aside).error());
        }
        outcome.damagedName = std::move(*aside);
        outcome.entriesBack = recovery.entriesBack;
        store->state = IndexFileState::missing;
    }
    if (store->state == IndexFileState::missing) {
        if (auto saved = index.save(store->folder, kIndexName); !saved) {
            return failed(std::move(saved).error());
        }
    }
    if (auto rewritten = rewriteKeptCopies(store->folder, drive, index); !rewritten) {
        return failed(std::move(rewritten).error());
    }
    store->state = IndexFileState::loaded;
    StoreListing listing = listStore(*store, drive);
    if (listing.error) {
        return failed(std::move(*listing.error));
    }
    if (listing.saveError) {
        return failed(std::move(*listing.saveError));
    }
    outcome.entriesBack += listing.entriesBack;
    outcome.withoutRecord.assign(listing.kept.begin(), listing.kept.end());
    return outcome;
}

} // namespace quarvel::quarantine
