#include "quarantine/Quarantine.h"

#include "platform/ConfinedFolder.h"
#include "platform/Drives.h"
#include "platform/FileIdentity.h"
#include "platform/FileRecord.h"
#include "platform/FolderFiles.h"
#include "platform/InputFile.h"
#include "platform/LastError.h"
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

Outcome failWith(int error) {
    return platform::fail(error, Outcome{});
}

Outcome folderFailed(const std::string& folder, int error) {
    return platform::fail(
        error, Outcome{false, FolderFailure{"boost::filesystem::create_directories", folder, error}});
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
std::optional<HeldStore> holdOpened(const std::string& drive, OpenedStore opened, Reopen reopen,
                                    std::optional<FolderFailure>* failure) {
    if (failure != nullptr) {
        *failure = std::move(opened.failure);
    }
    if (!opened.folder) {
        return std::nullopt;
    }
    auto locked = platform::FolderLock::lock(*opened.folder);
    if (!locked) {
        platform::setLastError(locked.error().code);
        return std::nullopt;
    }
    std::optional<platform::FolderLock> lock(std::move(*locked));
    // An empty store that a failed isolate elsewhere removed while this one waited for it: what
    // stands at its place now is opened again (a few times at most).
    for (int reopened = 0; opened.folder->isRemoved() && reopened < 4; ++reopened) {
        lock.reset();
        opened = reopen();
        if (failure != nullptr) {
            *failure = std::move(opened.failure);
        }
        if (!opened.folder) {
            return std::nullopt;
        }
        auto again = platform::FolderLock::lock(*opened.folder);
        if (!again) {
            platform::setLastError(again.error().code);
            return std::nullopt;
        }
        lock.emplace(std::move(*again));
    }
    finishPendingRestores(*opened.folder); // what a killed restore left, before anything else
    MarnIsolateList& index = indexOfStore(drive, opened.name);
    const IndexFileState state =
        withRecoveredEntries(index.load(*opened.folder, kIndexName), *opened.folder, drive, index);
    return HeldStore{std::move(*opened.folder), std::move(*lock), index, state, opened.created,
                     std::move(opened.name)};
}

} // namespace

std::optional<HeldStore> holdStore(const std::string& drive, const platform::NativePath& root, StoreUse use,
                                   std::optional<FolderFailure>* failure) {
    return holdOpened(
        drive, openStore(drive, root, use), [&] { return openStore(drive, root, use); }, failure);
}

std::optional<HeldStore> holdNamedStore(const std::string& drive, const platform::NativePath& root,
                                        const std::string& name, StoreUse use,
                                        std::optional<FolderFailure>* failure) {
    return holdOpened(
        drive, openNamedStore(drive, root, name, use), [&] { return openNamedStore(drive, root, name, use); },
        failure);
}

std::optional<HeldStore> holdStoreHolding(const std::string& drive, const platform::NativePath& root,
                                          const std::string& storedName,
                                          std::optional<FolderFailure>* failure) {
    const auto names = ownStoreNames();
    for (const std::string& name : names) {
        auto store = holdNamedStore(drive, root, name, StoreUse::existing, failure);
        if (!store) {
            const int error = platform::lastError();
            const bool passedOver =
                error == ENOENT || (name == names.front() && isOthersStore(drive, name, error));
            if (!passedOver || (failure != nullptr && *failure)) {
                return std::nullopt;
            }
            continue;
        }
        const platform::InputFile stored(store->folder, storedName);
        if (stored.isOpen() || stored.openError().code != ENOENT) {
            return store;
        }
    }
    return platform::fail(ENOENT, std::optional<HeldStore>());
}

Outcome isolateFile(const std::string& path, const std::string& info, bool deleteSource) {
    std::lock_guard lock(quarantineLock());
    const StoredPath stored = storedPathOf(path);
    const auto source = openIsolateSource(stored);
    if (!source) {
        return {};
    }
    if (stored.drive.empty()) {
        return failWith(EINVAL);
    }
    // A file of a store (the index, a stored copy), however the path reaches it: isolating it
    // would copy the store into itself and, with deleteSource, delete what the store holds.
    if (util::isInsideStore(source->resolved)) {
        return failWith(EPERM);
    }
    std::optional<FolderFailure> storeFailure;
    auto store = holdStore(stored.drive, stored.native.root, StoreUse::create, &storeFailure);
    if (!store) {
        return {false,
                std::move(storeFailure)}; // another user's store, a link, a file: nothing of it is touched
    }
    // A store folder this isolate made goes again when the isolate fails with nothing in it.
    StoreCleanup cleanup(*store, stored.native.root);
    // An index file that cannot be read would be overwritten by the save below and take every
    // record of the store with it: refuse before anything is copied.
    if (store->state == IndexFileState::unreadable) {
        return failWith(EBADMSG);
    }

    const std::string& key = stored.key;
    // The new copy replaces an older one of the same path only once its record is saved, so a
    // failure at any step leaves the store and the index as they were. The quarantine time is the
    // copy's birth time; where the file system keeps none, its modification time is that time.
    auto copyFolder = store->folder.duplicate();
    if (!copyFolder) {
        platform::setLastError(copyFolder.error().code);
        return {};
    }
    platform::AtomicFile copy(std::move(*copyFolder), stored.storedName);
    copy.replaceByExchange(); // a listing tidies what a kill leaves
    if (deleteSource) {
        copy.flushWhileWriting();
    }
    const auto copied = scrambleInto(*source->input, copy, kScrambleKey, {copy.hasBirthTime(), true});
    // The copy carries its own entry before it is in place: a lost index loses no copy.
    if (!copied || !keepCopyRecord(copy, path, info, static_cast<std::int64_t>(source->input->size()))) {
        return {};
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
    if (!index.save(store->folder, kIndexName)) {
        const int error = platform::lastError();
        undoEntry(); // the copy is let go, the source stays
        return failWith(error);
    }
    // A copy whose source is deleted next goes to the disk first.
    if (const auto committed =
            copy.commit(deleteSource ? platform::Durability::flushed : platform::Durability::cached);
        !committed) {
        const int error = committed.error().code;
        undoEntry();
        index.save(store->folder,
                   kIndexName); // if this fails too, the next listing drops the entry without a copy
        return failWith(error);
    }
    cleanup.dismiss();
    platform::setLastError(0);
    if (deleteSource) {
        // The copy's and the index's names in the store go to the disk before the source goes:
        // a file system that does not order them itself would otherwise lose the file to a
        // power cut. When that fails the source stays, and the reason is left in lastError().
        if (const auto flushed = store->folder.flush(); !flushed) {
            return platform::fail(flushed.error().code, Outcome{true, std::nullopt});
        }
        // Only the file copied, by its name in the folder pinned above: one put there since stays,
        // and so do a link at the path and the file it leads to. A failure is not reported by the
        // result; its reason stays in lastError().
        if (source->throughLink) {
            platform::setLastError(ELOOP);
        } else {
            if (const auto removed =
                    platform::removeFileIfSame(source->named.folder, source->named.name, *copied);
                !removed) {
                platform::setLastError(removed.error().code);
            }
        }
    }
    return {true, std::nullopt};
}

Outcome unisolateFile(const std::string& path, const std::optional<std::string>& intoFolder) {
    std::lock_guard lock(quarantineLock());
    if (holdsNul(path)) {
        return failWith(EINVAL);
    }
    const StoredPath resolved = storedPathOf(path);
    if (resolved.drive.empty()) {
        return failWith(EINVAL);
    }
    std::optional<FolderFailure> storeFailure;
    auto store = holdStoreHolding(resolved.drive, resolved.native.root, resolved.storedName, &storeFailure);
    if (!store) {
        return {false, std::move(storeFailure)}; // nothing stored (ENOENT), or a store not this user's own
    }
    platform::InputFile stored(store->folder, resolved.storedName);
    if (!stored.isOpen()) {
        // ENOENT when nothing is stored for the path, or restored by another process
        return failWith(stored.openError().code);
    }
    const std::string folderText = util::directoryPart(path, "\\");
    if (folderText.empty()) {
        return folderFailed(folderText, EINVAL);
    }
    auto target = targetOf(resolved.native.path);
    if (target && intoFolder) {
        target->first = platform::NativePath(*intoFolder);
    }
    if (!target) {
        return failWith(EISDIR);
    }
    // Folder by folder from the root, missing ones created, links of other users refused: the
    // file lands in the folders its path names and nowhere else, the ones the isolate read from.
    auto folder = platform::ConfinedFolder::open(target->first, platform::ConfinedFolder::Missing::create);
    if (!folder) {
        const int error = folder.error().code;
        platform::setLastError(error);
        // A link the restore does not follow, a path no folder has, a file standing where a
        // folder of the path was: nothing to create, the copy and its entry stay.
        if (error == ELOOP || error == EINVAL || error == ENAMETOOLONG || error == ENOTDIR) {
            return {};
        }
        return folderFailed(folderText, error);
    }
    const std::string& name = target->second;
    if (util::isInsideStore(folder->resolvedPath() + "/" + name)) {
        return failWith(EPERM);
    }
    // Replaces a file at the path only once complete, and on the disk before the stored copy goes;
    // nothing of it is readable outside the store before it is in place.
    // Where it needs a temporary name, each is recorded in the store before it is made, and the
    // record goes after it: a kill leaves it to the next operation on the store to remove.
    PendingRestore pending(store->folder, folder->resolvedPath());
    platform::AtomicFile restored(std::move(*folder), name, platform::AtomicFile::Exposure::noneUntilPlaced,
                                  [&pending](std::string_view temporary) -> platform::Result<void> {
                                      if (pending.record(temporary)) {
                                          return {};
                                      }
                                      return platform::failure(platform::lastError(), "record", temporary);
                                  });
    restored.flushWhileWriting();
    const auto copied = scrambleInto(stored, restored, kScrambleKey, {true, true});
    if (!copied) {
        return {};
    }
    if (const auto committed = restored.commit(platform::Durability::flushed); !committed) {
        platform::setLastError(committed.error().code);
        return {};
    }
    // The restore stands whatever follows; why its record or copy could not be removed is left in
    // lastError() (the next listing drops an entry without a copy).
    int recordError = 0;
    // The copy's own record first: a kill after it leaves no record to bring the entry back.
    static_cast<void>(platform::removeFileRecord(store->folder, resolved.storedName));
    if (store->state != IndexFileState::unreadable) {
        store->index.erase(resolved.key);
        if (!store->index.save(store->folder, kIndexName)) {
            recordError = platform::lastError();
        }
    }
    // Last, after the flush of the index: freeing a large file, here and of a file the restore
    // replaced, goes on off this path (a listing removes a copy a kill leaves without its entry).
    if (const auto removed = platform::removeFileIfSame(store->folder, resolved.storedName, *copied);
        !removed && recordError == 0) {
        recordError = removed.error().code;
    }
    platform::setLastError(recordError);
    return {true, std::nullopt};
}

std::vector<MarnIsolateFile> getIsolateFiles(const std::string& drive) {
    std::lock_guard lock(quarantineLock());
    std::vector<MarnIsolateFile> result;
    // Stays 0 for a whole listing (a missing store included); otherwise says why it is not.
    platform::setLastError(0);
    if (holdsNul(drive)) {
        platform::setLastError(EINVAL);
        return result;
    }
    // Every one of the user's own stores of the drive; another user's at the drive's store name
    // is no store of this user's and no failure.
    const auto names = ownStoreNames();
    int error = 0;
    for (const std::string& name : names) {
        auto store = holdNamedStore(drive, driveRootOf(drive), name, StoreUse::existing); // never fails
        if (!store) {
            const int refused = platform::lastError();
            if (refused != ENOENT && !(name == names.front() && isOthersStore(drive, name, refused)) &&
                error == 0) {
                error = refused; // not this user's own: nothing of it is read or written
            }
            continue;
        }
        StoreListing listing = listStore(*store, drive);
        // 0 for a whole listing; a failed save is silent.
        const int listed = !listing.complete                            ? listing.error
                           : store->state == IndexFileState::unreadable ? EIO
                                                                        : 0;
        if (error == 0) {
            error = listed;
        }
        std::move(listing.files.begin(), listing.files.end(), std::back_inserter(result));
    }
    platform::setLastError(error);
    return result;
}

} // namespace quarvel::quarantine
