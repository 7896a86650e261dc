#include "quarantine/IsolateBatch.h"

#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/FileIdentity.h"
#include "platform/LastError.h"
#include "quarantine/HeldStore.h"
#include "quarantine/QuarantineStore.h"
#include "quarantine/ScrambleCopy.h"
#include "util/FileHelpers.h"
#include "util/Md5Text.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

#include <algorithm>
#include <atomic>
#include <boost/filesystem/exception.hpp>
#include <cerrno>
#include <memory>
#include <set>
#include <thread>

namespace quarvel::quarantine {
namespace {

// Flushes started side by side: the file system joins them into one flush of its journal.
constexpr std::size_t kFlushThreads = 8;

MarnIsolateResult failure(int error) {
    return {false, error};
}

// A copy written into the store, not yet in place.
struct PendingCopy {
    std::size_t file; // its place in the request
    std::string key;
    std::unique_ptr<platform::AtomicFile> copy;
    platform::FileIdentity source; // the file copied
    MarnIsolateModel previous;     // the entry it replaces, to put back when it fails
    int commitError = 0;
};

// What can be told about a file before the store is held, as isolateFile tells it.
std::optional<int> refusal(const std::string& path, const std::string& drive) {
    if (!util::fileExists(path)) {
        return ENOENT;
    }
    const std::string own = util::driveLetter(path);
    if (own.empty()) {
        return EINVAL;
    }
    if (platform::asciiLowered(own) != platform::asciiLowered(drive)) {
        return EXDEV;
    }
    const auto resolved = platform::resolvedPath(path);
    if (!resolved) {
        return platform::lastError();
    }
    if (util::isInsideStore(*resolved)) {
        return EPERM;
    }
    return std::nullopt;
}

// Puts each copy in place (flushed first when its source goes next), several at a time.
void commitAll(std::vector<PendingCopy>& pending, platform::Durability durability) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < pending.size();) {
            if (!pending[i].copy->commit(durability)) {
                pending[i].commitError = platform::lastError();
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
void isolateBatch(const std::vector<MarnIsolateRequest>& files, const std::vector<std::size_t>& batch,
                  HeldStore& store, bool deleteSource, std::vector<MarnIsolateResult>& results) {
    MarnIsolateList& index = store.index;
    std::vector<PendingCopy> pending;
    for (const std::size_t file : batch) {
        const std::string& path = files[file].path;
        auto copy = std::make_unique<platform::AtomicFile>(util::storedFileName(path));
        copy->replaceByExchange(); // a listing tidies what a kill leaves
        if (deleteSource) {
            copy->flushWhileWriting();
        }
        const auto copied = scrambleInto(path, *copy, kScrambleKey, {copy->hasBirthTime(), true});
        if (!copied) {
            results[file] = failure(platform::lastError());
            continue;
        }
        const std::string key = util::md5Text(path);
        pending.push_back({file, key, std::move(copy), *copied, index.find(key), 0});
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
    if (!index.save(store.indexFile)) {
        const int error = platform::lastError();
        for (const PendingCopy& one : pending) {
            undo(one);
            results[one.file] = failure(error);
        }
        return;
    }
    commitAll(pending, deleteSource ? platform::Durability::flushed : platform::Durability::cached);
    bool undone = false;
    for (const PendingCopy& one : pending) {
        if (one.commitError != 0) {
            undo(one);
            undone = true;
        }
    }
    if (undone) {
        index.save(store.indexFile); // if this fails too, the next listing drops the entries without a copy
    }
    for (const PendingCopy& one : pending) {
        if (one.commitError != 0) {
            results[one.file] = failure(one.commitError);
            continue;
        }
        platform::setLastError(0);
        if (deleteSource) {
            // Only the file copied: one put at the path since then stays.
            platform::removeFileIfSame(files[one.file].path, one.source);
        }
        results[one.file] = {true, platform::lastError()};
    }
}

[[noreturn]] void raise(const char* operation, const std::string& path, int error) {
    throw boost::filesystem::filesystem_error(
        operation, path, boost::system::error_code(error, boost::system::system_category()));
}

} // namespace

std::vector<MarnIsolateResult> isolateFiles(const std::vector<MarnIsolateRequest>& files, bool deleteSource) {
    std::vector<MarnIsolateResult> results(files.size());
    if (files.empty()) {
        return results;
    }
    std::lock_guard lock(quarantineLock());
    const std::string drive = util::driveLetter(files.front().path);
    std::vector<std::size_t> accepted;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (drive.empty()) {
            results[i] = failure(EINVAL);
        } else if (const auto error = refusal(files[i].path, drive)) {
            results[i] = failure(*error);
        } else {
            accepted.push_back(i);
        }
    }
    if (accepted.empty()) {
        return results;
    }
    ensureStoreFolder(util::storeFolder(drive));
    auto store = holdStore(drive);
    if (!store) {
        raise("quarantine store lock", util::storeFolder(drive), platform::lastError());
    }
    // An index file that cannot be read would be overwritten by a save and take every record of
    // the store with it: nothing is copied.
    if (store->state == IndexFileState::unreadable) {
        for (const std::size_t i : accepted) {
            results[i] = failure(EIO);
        }
        return results;
    }
    // Batches in the order given; a path given twice goes to a later batch than its first, so
    // that its later text wins as with two isolateFile calls.
    std::vector<std::size_t> batch;
    std::set<std::string> keys;
    for (std::size_t at = 0; at < accepted.size();) {
        const std::size_t file = accepted[at];
        if (batch.size() < kIsolateBatchSize && keys.insert(util::md5Text(files[file].path)).second) {
            batch.push_back(file);
            ++at;
            if (at < accepted.size()) {
                continue;
            }
        }
        isolateBatch(files, batch, *store, deleteSource, results);
        batch.clear();
        keys.clear();
    }
    return results;
}

} // namespace quarvel::quarantine
