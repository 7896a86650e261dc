#include "quarantine/PurgeFile.h"

#include "platform/FileRecord.h"
#include "platform/FileRemoval.h"
#include "platform/InputFile.h"
#include "quarantine/CopyAccessLists.h"
#include "quarantine/HeldStore.h"
#include "quarantine/StoredPath.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

#include <cerrno>

namespace quarvel::quarantine {

platform::Result<Purged> purgeFile(const platform::DriveText& pathText) {
    const std::string& path = pathText.text();
    std::lock_guard lock(quarantineLock());
    if (path.find('\0') != std::string::npos) {
        return platform::failure(EINVAL, "purgeFile", path);
    }
    const StoredPath resolved = storedPathOf(path);
    if (resolved.drive.empty()) {
        return platform::failure(EINVAL, "purgeFile", path);
    }
    auto store = holdStoreHolding(resolved.drive, resolved.native.root, resolved.storedName);
    if (!store) {
        return std::move(store)
            .error()
            .error; // nothing stored (ENOENT), or a store that is not this user's own
    }
    const std::string& storedName = resolved.storedName;
    const platform::InputFile stored(store->folder, storedName);
    if (!stored.isOpen()) {
        // ENOENT when nothing is stored for the path, or it went meanwhile
        return stored.openError();
    }
    // The record, then the entry, then the copy: a purge cut short after the entry went leaves a
    // copy that nothing names, which the next listing deletes; before, the file stays quarantined.
    if (auto removed = platform::removeFileRecord(store->folder, storedName); !removed) {
        return std::move(removed).error();
    }
    if (store->state != IndexFileState::unreadable) {
        const std::string& key = resolved.key;
        const MarnIsolateModel entry = store->index.find(key);
        store->index.erase(key);
        if (auto saved = store->index.save(store->folder, kIndexName); !saved) {
            if (!entry.path.empty()) {
                store->index.put(key, entry); // the file keeps it: so does the index in memory
            }
            return std::move(saved).error();
        }
    }
    // Purged now: a copy that cannot be removed is the next listing's to remove, and why it
    // stays is the result's.
    const auto removed = platform::removeFileIfSame(store->folder, storedName, stored.identity());
    if (!removed) {
        return Purged{removed.error().code};
    }
    // The copy's list goes with it; one a kill leaves is the next listing's to remove.
    static_cast<void>(removeAccessList(store->folder, storedName));
    return Purged{0};
}

} // namespace quarvel::quarantine
