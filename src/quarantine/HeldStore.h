// What the quarantine operations share: the process's quarantine lock, and a drive's store as
// one operation holds it.
#pragma once

#include "platform/FolderLock.h"
#include "quarantine/MarnIsolateList.h"

#include <mutex>
#include <optional>
#include <string>

namespace quarvel::quarantine {

// Held by every quarantine operation for its whole run: they run one at a time in the process.
std::mutex& quarantineLock();

// The store of a drive as one operation holds it: locked against every other process that uses
// it (the lock of this process is held already), its index as its file holds it now.
struct HeldStore {
    platform::FolderLock lock;
    MarnIsolateList& index;
    std::string indexFile;
    IndexFileState state;
};

// Nothing, with lastError(), when the store folder cannot be locked.
std::optional<HeldStore> holdStore(const std::string& drive);

} // namespace quarvel::quarantine
