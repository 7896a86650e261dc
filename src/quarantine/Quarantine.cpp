#include "quarantine/Quarantine.h"

#include "platform/ConfinedFolder.h"
#include "platform/Drives.h"
#include "platform/FileIdentity.h"
#include "platform/FolderFiles.h"
#include "platform/FolderLock.h"
#include "platform/LastError.h"
#include "quarantine/QuarantineIndexes.h"
#include "quarantine/QuarantineStore.h"
#include "quarantine/ScrambleCopy.h"
#include "util/FileHelpers.h"
#include "util/Md5Text.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

#include <boost/filesystem/exception.hpp>
#include <cerrno>
#include <mutex>
#include <optional>

namespace quarvel::quarantine {
namespace {

std::mutex& quarantineLock() {
    static std::mutex lock;
    return lock;
}

bool failWith(int error) {
    platform::setLastError(error);
    return false;
}

[[noreturn]] void raise(const char* operation, const std::string& path, int error) {
    throw boost::filesystem::filesystem_error(
        operation, path, boost::system::error_code(error, boost::system::system_category()));
}

// The store of a drive as one operation holds it: locked against every other process that uses
// it (the lock of this process is held already), its index as its file holds it now.
struct HeldStore {
    platform::FolderLock lock;
    MarnIsolateList& index;
    std::string indexFile;
    IndexFileState state;
};

std::optional<HeldStore> holdStore(const std::string& drive) {
    auto lock = platform::FolderLock::lock(util::storeFolder(drive));
    if (!lock) {
        return std::nullopt;
    }
    MarnIsolateList& index = indexOfDrive(drive);
    std::string indexFile = util::indexFileName(drive);
    const IndexFileState state = index.load(indexFile);
    return HeldStore{std::move(*lock), index, std::move(indexFile), state};
}

} // namespace

bool isolateFile(const std::string& path, const std::string& info, bool deleteSource) {
    std::lock_guard lock(quarantineLock());
    if (!util::fileExists(path)) {
        return failWith(ENOENT);
    }
    const std::string drive = util::driveLetter(path);
    if (drive.empty()) {
        return failWith(EINVAL);
    }
    // A file of a store (the index, a stored copy), however the path reaches it: isolating it
    // would copy the store into itself and, with deleteSource, delete what the store holds.
    const auto resolved = platform::resolvedPath(path);
    if (!resolved) {
        return false;
    }
    if (util::isInsideStore(*resolved)) {
        return failWith(EPERM);
    }
    ensureStoreFolder(util::storeFolder(drive));
    auto store = holdStore(drive);
    if (!store) {
        raise("quarantine store lock", util::storeFolder(drive), platform::lastError());
    }
    // An index file that cannot be read would be overwritten by the save below and take every
    // record of the store with it: refuse before anything is copied.
    if (store->state == IndexFileState::unreadable) {
        return failWith(EIO);
    }

    const std::string key = util::md5Text(path);
    // The new copy replaces an older one of the same path only once its record is saved, so a
    // failure at any step leaves the store and the index as they were. The quarantine time is the
    // copy's birth time; where the file system keeps none, its modification time is that time.
    platform::AtomicFile copy(util::storedFileName(path));
    copy.replaceByExchange(); // a listing tidies what a kill leaves
    if (deleteSource) {
        copy.flushWhileWriting();
    }
    const auto copied = scrambleInto(path, copy, kScrambleKey, {copy.hasBirthTime(), true});
    if (!copied) {
        return false;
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
    if (!index.save(store->indexFile)) {
        const int error = platform::lastError();
        undoEntry(); // the copy is let go, the source stays
        return failWith(error);
    }
    // A copy whose source is deleted next goes to the disk first.
    if (!copy.commit(deleteSource ? platform::Durability::flushed : platform::Durability::cached)) {
        const int error = platform::lastError();
        undoEntry();
        index.save(store->indexFile); // if this fails too, the next listing drops the entry without a copy
        return failWith(error);
    }
    platform::setLastError(0);
    if (deleteSource) {
        // Only the file copied: one put at the path since then stays. A failure is not reported
        // by the result; its reason stays in lastError().
        platform::removeFileIfSame(path, *copied);
    }
    return true;
}

bool unisolateFile(const std::string& path) {
    std::lock_guard lock(quarantineLock());
    const std::string drive = util::driveLetter(path);
    if (drive.empty()) {
        return failWith(EINVAL);
    }
    const std::string stored = util::storedFileName(path);
    if (!util::fileExists(stored)) {
        return failWith(ENOENT);
    }
    auto store = holdStore(drive);
    if (!store) {
        raise("quarantine store lock", util::storeFolder(drive), platform::lastError());
    }
    if (!util::fileExists(stored)) {
        return failWith(ENOENT); // restored by another process meanwhile
    }
    const std::string folderText = util::directoryPart(path, "\\");
    if (folderText.empty()) {
        raise("boost::filesystem::create_directories", folderText, EINVAL);
    }
    const auto native = platform::toNativePath(path);
    const std::string name = native ? native->substr(native->rfind('/') + 1) : std::string();
    if (name.empty()) {
        return failWith(EISDIR);
    }
    // Folder by folder from the root, missing ones created, links of other users refused: the
    // file lands in the folders its path names and nowhere else.
    auto folder = platform::ConfinedFolder::open(folderText, platform::ConfinedFolder::Missing::create);
    if (!folder) {
        if (platform::lastError() == ELOOP) {
            return false; // a link the restore does not follow; the stored copy stays
        }
        raise("boost::filesystem::create_directories", folderText, platform::lastError());
    }
    if (util::isInsideStore(folder->resolvedPath() + "/" + name)) {
        return failWith(EPERM);
    }
    // Replaces a file at the path only once complete, and on the disk before the stored copy goes.
    platform::AtomicFile restored(std::move(*folder), name);
    restored.flushWhileWriting();
    const auto copied = scrambleInto(stored, restored, kScrambleKey, {true, true});
    if (!copied || !restored.commit(platform::Durability::flushed)) {
        return false;
    }
    if (store->state != IndexFileState::unreadable) {
        // The restore stands even if this save fails: the next listing drops the stale entry.
        store->index.erase(util::md5Text(path));
        store->index.save(store->indexFile);
    }
    // Last, after the flush of the index: freeing a large file, here and of a file the restore
    // replaced, goes on off this path (a listing removes a copy a kill leaves without its entry).
    platform::removeFileIfSame(stored, *copied);
    return true;
}

std::vector<MarnIsolateFile> getIsolateFiles(const std::string& drive) {
    std::lock_guard lock(quarantineLock());
    std::vector<MarnIsolateFile> result;
    // Stays 0 for a whole listing (a missing store included); otherwise says why it is not.
    platform::setLastError(0);
    try {
        const std::string folder = util::storeFolder(drive);
        if (!util::pathExists(folder) || !util::isDirectory(folder)) {
            platform::setLastError(0); // nothing quarantined on this drive
            return result;
        }
        auto store = holdStore(drive);
        if (!store) {
            return result; // the store refused: its reason stays
        }
        MarnIsolateList& index = store->index;
        // An unreadable index says nothing about which stored files are orphans: list what is
        // known, delete and save nothing.
        const bool tidy = store->state != IndexFileState::unreadable;
        if (!tidy) {
            platform::setLastError(EIO);
        }
        index.clearMarks();

        const auto native = platform::toNativePath(folder);
        if (!native) {
            platform::setLastError(ENOENT);
            return result;
        }
        // One status query per entry, relative to the folder.
        std::vector<platform::FolderFile> files;
        const bool complete = platform::listFolderFiles(folder, files);
        const int listingError = platform::lastError();
        for (const auto& file : files) {
            const std::string pathText = folder + "\\" + file.name;
            if (!file.regular || util::isIndexFile(pathText)) {
                continue;
            }
            const std::string key = util::fileNamePart(pathText, "\\", false);
            const MarnIsolateModel entry = index.find(key);
            // The entry itself, by its native path: a name here may hold a backslash, which in a
            // path text is a separator, and the text would name another file, even outside the store.
            const std::string itself = *native + "/" + file.name;
            if (entry.path.empty()) {
                if (tidy) {
                    util::removePath(itself);
                }
                continue;
            }
            index.mark(key, true);
            result.push_back(MarnIsolateFile{util::fileTimeToMilliseconds(file.creationFileTime), file.size,
                                             entry.path, entry.info});
        }
        if (!complete) {
            platform::setLastError(listingError);
            return result; // not read to its end: what was not seen is neither purged nor saved
        }
        if (tidy) {
            const bool purged = index.purgeUnmarked();
            // An unchanged index file already holds these very bytes: writing it again would
            // only make every other process read it again.
            if (purged || store->state == IndexFileState::missing) {
                index.save(store->indexFile);
            }
        }
        platform::setLastError(tidy ? 0 : EIO); // a failed save is silent
    } catch (const boost::filesystem::filesystem_error& error) {
        platform::setLastError(error.code().value()); // the entries gathered so far
    }
    return result;
}

} // namespace quarvel::quarantine
