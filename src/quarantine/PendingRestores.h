// Restores under way into a folder whose file system has no unnamed files: there the restored
// file is written under a temporary name, readable by no one but still the plaintext, until it is
// placed. Each such temporary is recorded in the store before it is made, so that the next
// operation on the store removes what a killed restore left, wherever its folder is.
#pragma once

#include "platform/ConfinedFolder.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::quarantine {

// The records of one restore in its store; they go with it, once its temporary has gone (so it is
// made before the file it records and outlives it).
class PendingRestore {
public:
    // Temporaries in `folder` (as its resolvedPath names it), recorded in the store folder given.
    PendingRestore(const platform::ConfinedFolder& store, std::string folder);
    ~PendingRestore();
    PendingRestore(const PendingRestore&) = delete;
    PendingRestore& operator=(const PendingRestore&) = delete;

    // Records the temporary about to be made in the folder, on the disk before it returns. The
    // error when the record cannot be written: then no temporary may be made.
    platform::Result<void> record(std::string_view temporaryName);

private:
    const platform::ConfinedFolder& m_store;
    std::string m_folder;
    std::vector<std::string> m_records; // names of the records written, in the records' folder
};

// Removes the temporaries that killed restores left, as the store's records name them, each only
// while it is still such a temporary of the running user, reached without following another
// user's link; then their records. A record whose folder cannot be reached now (EACCES, an
// unmounted drive) stays for a later operation. Runs with the store held.
void finishPendingRestores(const platform::ConfinedFolder& store);

} // namespace quarvel::quarantine
