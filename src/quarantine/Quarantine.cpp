#include "quarantine/Quarantine.h"

#include "platform/Drives.h"
#include "quarantine/QuarantineIndexes.h"
#include "quarantine/QuarantineStore.h"
#include "quarantine/ScrambleCopy.h"
#include "util/FileHelpers.h"
#include "util/Md5Text.h"
#include "util/PathHelpers.h"

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/exception.hpp>
#include <mutex>
#include <optional>

namespace quarvel::quarantine {
namespace {

std::mutex& quarantineLock() {
    static std::mutex lock;
    return lock;
}

std::string storedFileOf(const std::string& folder, const std::string& key) {
    return folder + "\\" + key + kStoredFileExtension;
}

bool isIndexFile(const std::string& pathText) {
    static constexpr std::string_view kIndexSuffix = ".desc";
    const auto at = pathText.find(kIndexSuffix);
    return at != std::string::npos && at + kIndexSuffix.size() == pathText.size();
}

// A file inside a store (its folder's path text holds the store folder's name, as for the folders
// that scans skip): the index or a stored copy. Isolating one would copy the store into
// itself, and with deleteSource delete the index just saved or another file's stored copy.
bool isInStore(const std::string& path) {
    const auto folderEnd = path.find_last_of("\\/");
    return folderEnd != std::string::npos &&
           std::string_view(path).substr(0, folderEnd).find(kStoreFolderName) != std::string_view::npos;
}

} // namespace

bool isolateFile(const std::string& path, const std::string& info, bool deleteSource) {
    std::lock_guard lock(quarantineLock());
    if (!util::fileExists(path)) {
        return false;
    }
    const std::string drive = util::driveLetter(path);
    if (drive.empty() || isInStore(path)) {
        return false;
    }
    const std::string folder = storeFolder(drive);
    ensureStoreFolder(folder);

    // An index file that cannot be read would be overwritten by the save below and take every
    // record of the store with it: refuse before anything is copied.
    MarnIsolateList& index = indexOfDrive(drive);
    const std::string indexFile = indexFileName(drive);
    if (index.load(indexFile) == IndexFileState::unreadable) {
        return false;
    }

    const std::string key = util::md5Text(path);
    const std::string stored = storedFileOf(folder, key);
    // The new copy replaces an older one of the same path only once its record is saved, so a
    // failure at any step leaves the store and the index as they were.
    platform::AtomicFile copy(stored);
    if (!scrambleInto(path, copy, kScrambleKey)) {
        return false;
    }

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
    if (!index.save(indexFile)) {
        undoEntry(); // the copy is let go, the source stays
        return false;
    }
    // A copy whose source is deleted next goes to the disk first.
    if (!copy.commit(deleteSource ? platform::Durability::flushed : platform::Durability::cached)) {
        undoEntry();
        index.save(indexFile); // if this fails too, the next listing drops the entry without a copy
        return false;
    }
    if (deleteSource) {
        util::removePath(path);
    }
    return true;
}

bool unisolateFile(const std::string& path) {
    std::lock_guard lock(quarantineLock());
    const std::string drive = util::driveLetter(path);
    if (drive.empty()) {
        return false;
    }
    const std::string key = util::md5Text(path);
    const std::string stored = storedFileOf(storeFolder(drive), key);
    if (!util::fileExists(stored)) {
        return false;
    }
    const std::string folder = util::directoryPart(path, "\\");
    if (!util::pathExists(folder)) {
        util::createDirectories(folder);
    }
    // Written beside the target and renamed over it: a failed restore leaves a file already at
    // the path whole. On the disk before the stored copy goes.
    if (!scrambleCopy(stored, path, kScrambleKey, platform::Durability::flushed)) {
        return false;
    }
    util::removePath(stored);

    MarnIsolateList& index = indexOfDrive(drive);
    const std::string indexFile = indexFileName(drive);
    if (index.load(indexFile) != IndexFileState::unreadable) {
        index.erase(key);
        index.save(indexFile); // the restore stands; a stale entry is dropped by the next listing
    }
    return true;
}

std::vector<MarnIsolateFile> getIsolateFiles(const std::string& drive) {
    std::lock_guard lock(quarantineLock());
    std::vector<MarnIsolateFile> result;
    try {
        const std::string folder = storeFolder(drive);
        if (!util::pathExists(folder) || !util::isDirectory(folder)) {
            return result;
        }
        MarnIsolateList& index = indexOfDrive(drive);
        const std::string indexFile = indexFileName(drive);
        // An unreadable index says nothing about which stored files are orphans: list what is
        // known, delete and save nothing.
        const bool tidy = index.load(indexFile) != IndexFileState::unreadable;
        index.clearMarks();

        const auto native = platform::toNativePath(folder);
        if (!native) {
            return result;
        }
        for (const auto& item : boost::filesystem::directory_iterator(*native)) {
            const std::string pathText = folder + "\\" + item.path().filename().string();
            if (!util::isRegularFile(item) || isIndexFile(pathText)) {
                continue;
            }
            const std::string key = util::fileNamePart(pathText, "\\", false);
            const MarnIsolateModel entry = index.find(key);
            // The entry itself, by its native path: a name here may hold a backslash, which in a
            // path text is a separator, and the text would name another file, even outside the store.
            const std::string itself = item.path().string();
            if (entry.path.empty()) {
                if (tidy) {
                    util::removePath(itself);
                }
                continue;
            }
            index.mark(key, true);
            result.push_back(MarnIsolateFile{util::fileCreationTime(itself), util::fileSize(itself),
                                             entry.path, entry.info});
        }
        if (tidy) {
            index.purgeUnmarked();
            index.save(indexFile);
        }
    } catch (const boost::filesystem::filesystem_error&) {
        // the entries gathered so far
    }
    return result;
}

} // namespace quarvel::quarantine
