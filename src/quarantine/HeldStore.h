// What every quarantine operation holds while it runs: the process's quarantine lock, then the
// store of its drive opened for its owner and locked against other processes, with the index as
// its file holds it now.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/FolderLock.h"
#include "quarantine/MarnIsolateList.h"
#include "quarantine/QuarantineResult.h"
#include "quarantine/QuarantineStore.h"

#include <mutex>
#include <optional>
#include <string>

namespace quarvel::quarantine {

// One lock for the process: the operations run one at a time.
std::mutex& quarantineLock();

struct HeldStore {
    platform::ConfinedFolder folder;
    platform::FolderLock lock;
    MarnIsolateList& index;
    IndexFileState state;
    bool created = false; // the store folder was made by this operation
    std::string name;     // the store's folder name on the drive
};

// Removes the store folder an operation made (HeldStore::created) when the operation ends
// without dismissing this and the folder holds nothing: a failed isolate leaves no empty store.
// Goes before the store it was made for, whose lock is then still held.
class StoreCleanup {
public:
    StoreCleanup(const HeldStore& store, const platform::NativePath& root)
        : m_root(store.created ? &root : nullptr), m_name(store.name) {}
    ~StoreCleanup() {
        if (m_root != nullptr) {
            removeStoreIfEmpty(*m_root, m_name);
        }
    }
    StoreCleanup(const StoreCleanup&) = delete;
    StoreCleanup& operator=(const StoreCleanup&) = delete;
    void dismiss() { m_root = nullptr; }

private:
    const platform::NativePath* m_root;
    std::string m_name;
};

// The index file's name inside the store folder.
extern const std::string kIndexName;

// Opens the drive's store from its native root (openStore), locks it (the process's lock is held
// already) and brings its index up to date with the file. The failure for a store that is missing
// (StoreUse::existing), refused or cannot be locked, raised when the store folder cannot be
// created or queried (what isolate and restore raise).
QuarantineResult<HeldStore> holdStore(const std::string& drive, const platform::NativePath& root,
                                      StoreUse use);
// The same for the store of one folder name (openNamedStore).
QuarantineResult<HeldStore> holdNamedStore(const std::string& drive, const platform::NativePath& root,
                                           const std::string& name, StoreUse use);
// The first of the user's own stores of the drive (ownStoreNames) that holds a stored file's name,
// for a restore and a purge. ENOENT when none does, or the failure of a store that cannot be
// taken; another user's store at the drive's store name is passed over.
QuarantineResult<HeldStore> holdStoreHolding(const std::string& drive, const platform::NativePath& root,
                                             const std::string& storedName);

} // namespace quarvel::quarantine
