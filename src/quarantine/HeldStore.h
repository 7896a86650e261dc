// What every quarantine operation holds while it runs: the process's quarantine lock, then the
// store of its drive locked against other processes, with the index as its file holds it now.
#pragma once

#include "platform/FolderLock.h"
#include "quarantine/MarnIsolateList.h"

#include <mutex>
#include <optional>
#include <string>

namespace quarvel::quarantine {

// One lock for the process: the operations run one at a time.
std::mutex& quarantineLock();

struct HeldStore {
    platform::FolderLock lock;
    MarnIsolateList& index;
    std::string indexFile;
    IndexFileState state;
};

// Locks the store folder of the drive (the process's lock is held already) and brings its index
// up to date with the file; nothing, with lastError(), when the folder cannot be locked.
std::optional<HeldStore> holdStore(const std::string& drive);

} // namespace quarvel::quarantine
