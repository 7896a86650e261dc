#include "quarantine/IsolateBatch.h"

#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/FileIdentity.h"
#include "platform/FileRemoval.h"
#include "platform/FileStatus.h"
#include "platform/InputFile.h"
#include "quarantine/CopyAccessLists.h"
#include "quarantine/CopyRecords.h"
#include "quarantine/HeldStore.h"
#include "quarantine/IsolateSource.h"
#include "quarantine/QuarantineStore.h"
#include "quarantine/ScrambleCopy.h"
#include "quarantine/StoredPath.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <set>
#include <thread>
#include <variant>

namespace quarvel::quarantine {
namespace {

// Flushes started side by side: the file system joins them into one flush of its journal.
constexpr std::size_t kFlushThreads = 8;

MarnIsolateResult failure(int error) {
    return {false, error};
}

// A copy written into the store, not yet in place.
struct PendingCopy {
    std::size_t file;                                      // its place in the request
    std::optional<platform::ConfinedFolder::Entry> source; // where a move removes it
    bool throughLink = false;                              // read through a link: not removed
    std::string key;
    std::string storedName; // its name in the store
    std::unique_ptr<platform::AtomicFile> copy;
    platform::FileIdentity copied; // the file copied
    MarnIsolateModel previous;     // the entry it replaces, to put back when it fails
    std::string accessList;        // its source's, kept beside it
    std::optional<std::optional<std::string>> previousList; // once its own is in place
    int commitError = 0;
};

// A file of the request that its text does not refuse, its path worked out once.
struct Accepted {
    std::size_t file; // its place in the request
    StoredPath path;
};

// The source, or the error that refuses it (as isolateFile tells it); called with the store held.
std::variant<IsolateSource, int> openSource(const StoredPath& path) {
    auto source = openIsolateSource(path);
    if (!source) {
        return source.error().code;
    }
    if (util::isInsideStore(source->resolved)) {
        return EPERM;
    }
    return std::move(*source);
}

// Puts each copy in place (flushed first when its source goes next), several at a time.
void commitAll(std::vector<PendingCopy>& pending, platform::Durability durability) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < pending.size();) {
            if (pending[i].commitError != 0) {
                continue; // its list could not be kept
            }
            if (const auto committed = pending[i].copy->commit(durability); !committed) {
                pending[i].commitError = committed.error().code;
            }
        }
    };
    const std::size_t helpers =
        durability == platform::Durability::flushed ? std::min(kFlushThreads, pending.size()) - 1 : 0;
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < helpers; ++i) {
        threads.emplace_back(work);
    }
    work();
}

// One batch of files, at most kIsolateBatchSize, with no key twice, the store held.
void isolateBatch(const std::vector<MarnIsolateRequest>& files, const std::vector<const Accepted*>& batch,
                  HeldStore& store, bool deleteSource, std::vector<MarnIsolateResult>& results) {
    MarnIsolateList& index = store.index;
    std::vector<PendingCopy> pending;
    for (const Accepted* accepted : batch) {
        const std::size_t file = accepted->file;
        auto opened = openSource(accepted->path);
        if (const int* error = std::get_if<int>(&opened)) {
            results[file] = failure(*error);
            continue;
        }
        IsolateSource& source = std::get<IsolateSource>(opened);
        const std::string& key = accepted->path.key;
        auto copyFolder = store.folder.duplicate();
        if (!copyFolder) {
            results[file] = failure(copyFolder.error().code);
            continue;
        }
        auto copy = std::make_unique<platform::AtomicFile>(std::move(*copyFolder), accepted->path.storedName);
        copy->replaceByExchange(); // a listing tidies what a kill leaves
        if (deleteSource) {
            copy->flushWhileWriting();
        }
        // Whatever its source allowed: the copy's name in the store is no secret.
        if (const auto kept = copy->keepFromOthers(); !kept) {
            results[file] = failure(kept.error().code);
            continue;
        }
        const auto copied = scrambleInto(*source.input, *copy, kScrambleKey, {copy->hasBirthTime(), true});
        const auto size = static_cast<std::int64_t>(source.input->size());
        std::string accessList = source.input->accessList();
        source.input.reset();
        // The copy carries its own entry before it is in place: a lost index loses no copy.
        if (!copied) {
            results[file] = failure(copied.error().code);
            continue;
        }
        if (const auto recorded = keepCopyRecord(*copy, files[file].path, files[file].info, size);
            !recorded) {
            results[file] = failure(recorded.error().code);
            continue;
        }
        pending.push_back({file, std::move(source.named), source.throughLink, key, accepted->path.storedName,
                           std::move(copy), *copied, index.find(key), std::move(accessList), std::nullopt,
                           0});
    }
    if (pending.empty()) {
        return;
    }
    const auto undo = [&index](const PendingCopy& one) {
        if (one.previous.path.empty()) {
            index.erase(one.key);
        } else {
            index.put(one.key, one.previous);
        }
    };
    for (const PendingCopy& one : pending) {
        MarnIsolateModel entry;
        entry.path = files[one.file].path;
        entry.info = files[one.file].info;
        index.put(one.key, entry);
    }
    // The records first: a kill after this save and before the copies are in place leaves
    // entries without copies, which the next listing drops, and every source where it was.
    if (const auto saved = index.save(store.folder, kIndexName); !saved) {
        const int error = saved.error().code;
        for (const PendingCopy& one : pending) {
            undo(one);
            results[one.file] = failure(error);
        }
        return;
    }
    // Each source's list goes in place before its copy, on the disk first where the copy is.
    const auto durability = deleteSource ? platform::Durability::flushed : platform::Durability::cached;
    for (PendingCopy& one : pending) {
        if (auto listed = replaceAccessList(store.folder, one.storedName, one.accessList, durability)) {
            one.previousList = std::move(*listed);
        } else {
            one.commitError = listed.error().code;
        }
    }
    commitAll(pending, durability);
    bool undone = false;
    for (const PendingCopy& one : pending) {
        if (one.commitError != 0) {
            if (one.previousList) {
                putBackAccessList(store.folder, one.storedName, *one.previousList); // the older copy's
            }
            undo(one);
            undone = true;
        }
    }
    if (undone) {
        // If this fails too, the next listing drops the entries without a copy.
        static_cast<void>(index.save(store.folder, kIndexName));
    }
    // The names of the copies and of the index go to the disk before any source goes: a file
    // system that does not order them itself would otherwise lose the files to a power cut.
    // When that fails every source stays, and its result says why.
    int flushError = 0;
    if (deleteSource &&
        std::ranges::any_of(pending, [](const PendingCopy& one) { return one.commitError == 0; })) {
        if (const auto flushed = store.folder.flush(); !flushed) {
            flushError = flushed.error().code;
        }
    }
    for (const PendingCopy& one : pending) {
        if (one.commitError != 0) {
            results[one.file] = failure(one.commitError);
            continue;
        }
        if (flushError != 0) {
            results[one.file] = {true, flushError};
            continue;
        }
        int sourceKept = 0;
        if (deleteSource) {
            // Only the file copied, by its name in the folder its walk pinned: one put there
            // since stays, and so do a link at the path and the file it leads to.
            if (one.throughLink) {
                sourceKept = ELOOP;
            } else if (const auto removed =
                           platform::removeFileIfSame(one.source->folder, one.source->name, one.copied);
                       !removed) {
                sourceKept = removed.error().code;
            }
        }
        results[one.file] = {true, sourceKept};
    }
}

} // namespace

QuarantineResult<std::vector<MarnIsolateResult>> isolateFiles(const std::vector<MarnIsolateRequest>& files,
                                                              bool deleteSource) {
    std::vector<MarnIsolateResult> results(files.size());
    if (files.empty()) {
        return results;
    }
    std::lock_guard lock(quarantineLock());
    const std::string drive = util::driveLetter(files.front().path);
    std::vector<Accepted> accepted;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string own = util::driveLetter(files[i].path);
        if (drive.empty() || own.empty() || holdsNul(files[i].path)) {
            results[i] = failure(EINVAL);
            continue;
        }
        if (platform::asciiLowered(own) != platform::asciiLowered(drive)) {
            results[i] = failure(EXDEV);
            continue;
        }
        StoredPath path = storedPathOf(files[i].path);
        const auto kind = platform::pathKind(path.native.path);
        if (!kind || *kind == platform::PathKind::missing) {
            results[i] = failure(ENOENT); // nothing to copy: no store is made for it
            continue;
        }
        accepted.push_back({i, std::move(path)});
    }
    if (accepted.empty()) {
        return results;
    }
    // Every accepted file is on the first file's drive: its root is theirs.
    auto store = holdStore(drive, accepted.front().path.native.root, StoreUse::create);
    if (!store) {
        if (store.error().raised) {
            return std::move(store).error();
        }
        const int error = store.error().error.code; // another user's store, a link, a file: untouched
        for (const Accepted& one : accepted) {
            results[one.file] = failure(error);
        }
        return results;
    }
    // A store folder made here goes again when no file got into it.
    StoreCleanup cleanup(*store, accepted.front().path.native.root);
    // An index file that cannot be read would be overwritten by a save and take every record of
    // the store with it: nothing is copied.
    if (store->state == IndexFileState::unreadable) {
        for (const Accepted& one : accepted) {
            results[one.file] = failure(EBADMSG);
        }
        return results;
    }
    // Batches in the order given; a path given twice goes to a later batch than its first, so
    // that its later text wins as with two isolateFile calls.
    std::vector<const Accepted*> batch;
    std::set<std::string> keys;
    for (std::size_t at = 0; at < accepted.size();) {
        const Accepted& one = accepted[at];
        if (batch.size() < kIsolateBatchSize && keys.insert(one.path.key).second) {
            batch.push_back(&one);
            ++at;
            if (at < accepted.size()) {
                continue;
            }
        }
        isolateBatch(files, batch, *store, deleteSource, results);
        batch.clear();
        keys.clear();
    }
    if (std::ranges::any_of(results, [](const MarnIsolateResult& result) { return result.isolated; })) {
        cleanup.dismiss();
    }
    return results;
}

} // namespace quarvel::quarantine
