#include "quarantine/Quarantine.h"

#include "platform/ConfinedFolder.h"
#include "platform/Drives.h"
#include "platform/FileIdentity.h"
#include "platform/FileRecord.h"
#include "platform/FileRemoval.h"
#include "platform/InputFile.h"
#include "quarantine/CopyAccessLists.h"
#include "quarantine/CopyRecords.h"
#include "quarantine/HeldStore.h"
#include "quarantine/IsolateSource.h"
#include "quarantine/PendingRestores.h"
#include "quarantine/QuarantineIndexes.h"
#include "quarantine/QuarantineStore.h"
#include "quarantine/ScrambleCopy.h"
#include "quarantine/StoreListing.h"
#include "quarantine/StoredPath.h"
#include "util/FileHelpers.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <optional>

namespace quarvel::quarantine {

std::mutex& quarantineLock() {
    static std::mutex lock;
    return lock;
}

namespace {

Failure folderFailed(const std::string& folder, int error) {
    return folderFailure("boost::filesystem::create_directories", folder, error);
}

// The folder a restore writes into and the file's name there, split from the native path at its
// last separator; a folder that is a root keeps its separator (/x is / and x). Nothing for a path
// that ends in a separator or has none.
std::optional<std::pair<platform::NativePath, std::string>> targetOf(const platform::NativePath& path) {
    if (!path) {
        return std::nullopt;
    }
    const auto name = std::find_if(path->rbegin(), path->rend(), platform::isNativeSeparator).base();
    if (name == path->begin() || name == path->end()) {
        return std::nullopt;
    }
    const bool inRoot = std::none_of(path->begin(), name - 1, platform::isNativeSeparator);
    return std::pair{platform::NativePath(std::string(path->begin(), inRoot ? name : name - 1)),
                     std::string(name, path->end())};
}

} // namespace

const std::string kIndexName(util::kIndexFileName);

namespace {

// Locks an opened store and brings its index up to date; `reopen` opens what stands at its place
// again.
template <typename Reopen>
QuarantineResult<HeldStore> holdOpened(const std::string& drive, QuarantineResult<OpenedStore> opened,
                                       Reopen reopen) {
    if (!opened) {
        return std::move(opened).error();
    }
    auto locked = platform::FolderLock::lock(opened->folder);
    if (!locked) {
        return std::move(locked).error();
    }
    std::optional<platform::FolderLock> lock(std::move(*locked));
    // An empty store that a failed isolate elsewhere removed while this one waited for it: what
    // stands at its place now is opened again (a few times at most).
    for (int reopened = 0; opened->folder.isRemoved() && reopened < 4; ++reopened) {
        lock.reset();
        opened = reopen();
        if (!opened) {
            return std::move(opened).error();
        }
        auto again = platform::FolderLock::lock(opened->folder);
        if (!again) {
            return std::move(again).error();
        }
        lock.emplace(std::move(*again));
    }
    finishPendingRestores(opened->folder); // what a killed restore left, before anything else
    MarnIsolateList& index = indexOfStore(drive, opened->name);
    const IndexFileState state =
        withRecoveredEntries(index.load(opened->folder, kIndexName), opened->folder, drive, index);
    return HeldStore{std::move(opened->folder), std::move(*lock),       index, state,
                     opened->created,           std::move(opened->name)};
}

} // namespace

QuarantineResult<HeldStore> holdStore(const std::string& drive, const platform::NativePath& root,
                                      StoreUse use) {
    return holdOpened(drive, openStore(drive, root, use), [&] { return openStore(drive, root, use); });
}

QuarantineResult<HeldStore> holdNamedStore(const std::string& drive, const platform::NativePath& root,
                                           const std::string& name, StoreUse use) {
    return holdOpened(drive, openNamedStore(drive, root, name, use),
                      [&] { return openNamedStore(drive, root, name, use); });
}

QuarantineResult<HeldStore> holdStoreHolding(const std::string& drive, const platform::NativePath& root,
                                             const std::string& storedName) {
    const auto names = ownStoreNames();
    for (const std::string& name : names) {
        auto store = holdNamedStore(drive, root, name, StoreUse::existing);
        if (!store) {
            const int error = store.error().error.code;
            const bool passedOver =
                error == ENOENT || (name == names.front() && isOthersStore(drive, name, error));
            if (!passedOver || store.error().raised) {
                return store;
            }
            continue;
        }
        const platform::InputFile stored(store->folder, storedName);
        if (stored.isOpen() || stored.openError().code != ENOENT) {
            return store;
        }
    }
    return platform::failure(ENOENT, "openat", storedName);
}

QuarantineResult<Isolated> isolateFile(const platform::DriveText& pathText, const std::string& info,
                                       bool deleteSource) {
    const std::string& path = pathText.text();
    std::lock_guard lock(quarantineLock());
    const StoredPath stored = storedPathOf(path);
    auto source = openIsolateSource(stored);
    if (!source) {
        return std::move(source).error();
    }
    if (stored.drive.empty()) {
        return platform::failure(EINVAL, "isolateFile", path);
    }
    // A file of a store (the index, a stored copy), however the path reaches it: isolating it
    // would copy the store into itself and, with deleteSource, delete what the store holds.
    if (util::isInsideStore(source->resolved)) {
        return platform::failure(EPERM, "isolateFile", path);
    }
    auto store = holdStore(stored.drive, stored.native.root, StoreUse::create);
    if (!store) {
        return std::move(store).error(); // another user's store, a link, a file: nothing of it is touched
    }
    // A store folder this isolate made goes again when the isolate fails with nothing in it.
    StoreCleanup cleanup(*store, stored.native.root);
    // An index file that cannot be read would be overwritten by the save below and take every
    // record of the store with it: refuse before anything is copied.
    if (store->state == IndexFileState::unreadable) {
        return platform::failure(EBADMSG, "isolateFile", kIndexName);
    }

    const std::string& key = stored.key;
    // The new copy replaces an older one of the same path only once its record is saved, so a
    // failure at any step leaves the store and the index as they were. The quarantine time is the
    // copy's birth time; where the file system keeps none, its modification time is that time.
    auto copyFolder = store->folder.duplicate();
    if (!copyFolder) {
        return std::move(copyFolder).error();
    }
    platform::AtomicFile copy(std::move(*copyFolder), stored.storedName);
    copy.replaceByExchange(); // a listing tidies what a kill leaves
    if (deleteSource) {
        copy.flushWhileWriting();
    }
    // Whatever its source allowed: the copy's name in the store is no secret.
    if (auto kept = copy.keepFromOthers(); !kept) {
        return std::move(kept).error();
    }
    const auto copied = scrambleInto(*source->input, copy, kScrambleKey, {copy.hasBirthTime(), true});
    if (!copied) {
        return copied.error();
    }
    // The copy carries its own entry before it is in place: a lost index loses no copy.
    if (auto recorded = keepCopyRecord(copy, path, info, static_cast<std::int64_t>(source->input->size()));
        !recorded) {
        return std::move(recorded).error();
    }

    MarnIsolateList& index = store->index;
    const MarnIsolateModel previous = index.find(key);
    const auto undoEntry = [&] {
        if (previous.path.empty()) {
            index.erase(key);
        } else {
            index.put(key, previous);
        }
    };
    MarnIsolateModel entry;
    entry.path = path;
    entry.info = info;
    index.put(key, entry);
    if (auto saved = index.save(store->folder, kIndexName); !saved) {
        undoEntry(); // the copy is let go, the source stays
        return std::move(saved).error();
    }
    // A copy whose source is deleted next goes to the disk first, and so does its source's list,
    // which goes in place before it.
    const auto durability = deleteSource ? platform::Durability::flushed : platform::Durability::cached;
    auto listed =
        replaceAccessList(store->folder, stored.storedName, source->input->accessList(), durability);
    auto committed = listed ? copy.commit(durability) : platform::Result<void>(listed.error());
    if (!committed) {
        if (listed) {
            putBackAccessList(store->folder, stored.storedName, *listed); // the older copy's, if any
        }
        undoEntry();
        // If this fails too, the next listing drops the entry without a copy.
        static_cast<void>(index.save(store->folder, kIndexName));
        return std::move(committed).error();
    }
    cleanup.dismiss();
    Isolated done;
    if (deleteSource) {
        // The copy's and the index's names in the store go to the disk before the source goes:
        // a file system that does not order them itself would otherwise lose the file to a
        // power cut. When that fails the source stays, and the reason is the result's.
        if (const auto flushed = store->folder.flush(); !flushed) {
            done.sourceKept = flushed.error().code;
            return done;
        }
        // Only the file copied, by its name in the folder pinned above: one put there since stays,
        // and so do a link at the path and the file it leads to. A failure is not reported as
        // one; its reason is the result's.
        if (source->throughLink) {
            done.sourceKept = ELOOP;
        } else if (const auto removed =
                       platform::removeFileIfSame(source->named.folder, source->named.name, *copied);
                   !removed) {
            done.sourceKept = removed.error().code;
        }
    }
    return done;
}

QuarantineResult<Restored> unisolateFile(const platform::DriveText& pathText,
                                         const std::optional<platform::NativePath>& intoFolder) {
    const std::string& path = pathText.text();
    std::lock_guard lock(quarantineLock());
    if (holdsNul(path)) {
        return platform::failure(EINVAL, "unisolateFile", path);
    }
    const StoredPath resolved = storedPathOf(path);
    if (resolved.drive.empty()) {
        return platform::failure(EINVAL, "unisolateFile", path);
    }
    auto store = holdStoreHolding(resolved.drive, resolved.native.root, resolved.storedName);
    if (!store) {
        return std::move(store).error(); // nothing stored (ENOENT), or a store not this user's own
    }
    platform::InputFile stored(store->folder, resolved.storedName);
    if (!stored.isOpen()) {
        // ENOENT when nothing is stored for the path, or restored by another process
        return stored.openError();
    }
    const std::string folderText = util::directoryPart(path, "\\");
    if (folderText.empty()) {
        return folderFailed(folderText, EINVAL);
    }
    auto target = targetOf(resolved.native.path);
    if (target && intoFolder) {
        target->first = *intoFolder;
    }
    if (!target) {
        return platform::failure(EISDIR, "unisolateFile", path);
    }
    // Folder by folder from the root, missing ones created, links of other users refused: the
    // file lands in the folders its path names and nowhere else, the ones the isolate read from.
    auto folder = platform::ConfinedFolder::open(target->first, platform::ConfinedFolder::Missing::create);
    if (!folder) {
        const int error = folder.error().code;
        // A link the restore does not follow, a path no folder has, a file standing where a
        // folder of the path was: nothing to create, the copy and its entry stay.
        if (error == ELOOP || error == EINVAL || error == ENAMETOOLONG || error == ENOTDIR) {
            return std::move(folder).error();
        }
        return folderFailed(folderText, error);
    }
    const std::string& name = target->second;
    if (util::isInsideStore(folder->resolvedPath() + "/" + name)) {
        return platform::failure(EPERM, "unisolateFile", path);
    }
    // Replaces a file at the path only once complete, and on the disk before the stored copy goes;
    // nothing of it is readable outside the store before it is in place.
    // Where it needs a temporary name, each is recorded in the store before it is made, and the
    // record goes after it: a kill leaves it to the next operation on the store to remove.
    PendingRestore pending(store->folder, folder->resolvedPath());
    platform::AtomicFile restored(
        std::move(*folder), name, platform::AtomicFile::Exposure::noneUntilPlaced,
        [&pending](std::string_view temporary) { return pending.record(temporary); });
    restored.flushWhileWriting();
    // The list its source had, before any byte of it is written.
    const auto list = keptAccessList(store->folder, resolved.storedName);
    if (!list) {
        return list.error();
    }
    if (auto listed = restored.setAccessList(*list); !listed) {
        return std::move(listed).error();
    }
    const auto copied = scrambleInto(stored, restored, kScrambleKey, {true, true});
    if (!copied) {
        return copied.error();
    }
    if (auto committed = restored.commit(platform::Durability::flushed); !committed) {
        return std::move(committed).error();
    }
    // The restore stands whatever follows; why its record or copy could not be removed is the
    // result's (the next listing drops an entry without a copy).
    int recordError = 0;
    // The copy's own record first: a kill after it leaves no record to bring the entry back.
    static_cast<void>(platform::removeFileRecord(store->folder, resolved.storedName));
    if (store->state != IndexFileState::unreadable) {
        store->index.erase(resolved.key);
        if (const auto saved = store->index.save(store->folder, kIndexName); !saved) {
            recordError = saved.error().code;
        }
    }
    // Last, after the flush of the index: freeing a large file, here and of a file the restore
    // replaced, goes on off this path (a listing removes a copy a kill leaves without its entry).
    if (const auto removed = platform::removeFileIfSame(store->folder, resolved.storedName, *copied);
        !removed) {
        if (recordError == 0) {
            recordError = removed.error().code;
        }
    } else {
        // A list left by a kill here is the next listing's to remove.
        static_cast<void>(removeAccessList(store->folder, resolved.storedName));
    }
    return Restored{recordError};
}

IsolateListing getIsolateFiles(const std::string& drive) {
    std::lock_guard lock(quarantineLock());
    IsolateListing result;
    if (holdsNul(drive)) {
        result.incomplete = EINVAL;
        return result;
    }
    // Every one of the user's own stores of the drive; another user's at the drive's store name
    // is no store of this user's and no failure.
    const auto names = ownStoreNames();
    int error = 0;
    for (const std::string& name : names) {
        auto store = holdNamedStore(drive, driveRootOf(drive), name, StoreUse::existing); // nothing raised
        if (!store) {
            const int refused = store.error().error.code;
            if (refused != ENOENT && !(name == names.front() && isOthersStore(drive, name, refused)) &&
                error == 0) {
                error = refused; // not this user's own: nothing of it is read or written
            }
            continue;
        }
        StoreListing listing = listStore(*store, drive);
        // 0 for a whole listing; a failed save is silent.
        const int listed = listing.error                                ? listing.error->code
                           : store->state == IndexFileState::unreadable ? EIO
                                                                        : 0;
        if (error == 0) {
            error = listed;
        }
        std::move(listing.files.begin(), listing.files.end(), std::back_inserter(result.files));
    }
    // 0 for a whole listing (a missing store included); otherwise why it is not.
    result.incomplete = error;
    return result;
}

} // namespace quarvel::quarantine
