// Rebuilding a store's index from the records its copies carry: what a person does when the
// index file is damaged or gone, so that every quarantined file is listed and restorable again.
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::quarantine {

struct RepairOutcome {
    std::optional<platform::Error> failure; // why the store is not repaired; none when it is
    std::size_t entriesBack = 0;            // entries brought back from the copies' records
    std::vector<std::string> withoutRecord; // names in the store of copies kept without entry or record
    std::string damagedName;                // the name the damaged index file was given, when there was one
    std::string storeName;                  // the folder name of the store repaired
};

// Repairs the user's own store of a drive (the letter alone; openStore), under the same locks as
// the other operations.
// An index file that cannot be read (damaged, not a regular file) is renamed aside, to a name
// that begins with util::kDamagedIndexPrefix and ends in ".desc", so that no listing takes it for
// a copy, and a new index is built from the records alone; a missing one is built the same way.
// A readable index keeps its entries, those of copies without a record included, and gets back
// those its copies' records name and it lacks. Copies that neither an entry nor a record names
// are kept (never deleted) and named; a kept-copies file that cannot be read is written anew
// from what the store holds. The new index is written whole or not at all. Not done, with
// the failure: EINVAL a drive text holding NUL, ENOENT no store, what openStore gives for a
// store that is not the user's own, or the system's reason (the folder cannot be read, the
// damaged file cannot be renamed, the index cannot be written). Never raises.
RepairOutcome repairStore(const std::string& drive);

} // namespace quarvel::quarantine
