// What the quarantine operations share: the process's quarantine lock, and a drive's store as
// one operation holds it.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/FolderLock.h"
#include "quarantine/MarnIsolateList.h"
#include "quarantine/QuarantineStore.h"

#include <mutex>
#include <optional>
#include <string>

namespace quarvel::quarantine {

// Held by every quarantine operation for its whole run: they run one at a time in the process.
std::mutex& quarantineLock();

// The index file's name in its store folder.
extern const std::string kIndexName;

// The store of a drive as one operation holds it: its folder, opened for its owner alone,
// locked against every other process that uses it (the lock of this process is held already),
// its index as its file holds it now.
struct HeldStore {
    platform::ConfinedFolder folder;
    platform::FolderLock lock;
    MarnIsolateList& index;
    IndexFileState state;
};

// Nothing, with lastError(), for a store that is missing (existing) or refused. A lock that
// cannot be taken raises boost::filesystem::filesystem_error.
std::optional<HeldStore> holdStore(const std::string& drive, StoreUse use);

// A path text holding NUL, which no operation takes.
bool holdsNul(const std::string& text);

} // namespace quarvel::quarantine
