// The records of a store's copies (CopyRecord.h) as the quarantine operations use them: written
// on a new copy before it is in place, read back as index entries where the index has none.
#pragma once

#include "platform/AtomicFile.h"
#include "platform/ConfinedFolder.h"
#include "quarantine/MarnIsolateList.h"
#include "quarantine/MarnIsolateModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::quarantine {

// Keeps the record of a path's copy on the new copy (now as its quarantine time). Done when it
// is kept, and also where the file system keeps no records or none this large (ENOTSUP or
// E2BIG): the copy is then stored without one, as an older build stored it. The error for any
// other failure: the copy must not be stored.
platform::Result<void> keepCopyRecord(platform::AtomicFile& copy, const std::string& path,
                                      const std::string& info, std::int64_t size);

// The entry that a stored copy's record holds: nothing when the copy has no record, a damaged
// one, or one of another path than its key says (a copy under another name restores under none).
std::optional<MarnIsolateModel> recordedEntry(const platform::ConfinedFolder& store, const std::string& name,
                                              const std::string& key);

// The stored copies of a store folder as a listing takes them: regular files other than the
// index, the store's other ".desc" files and the copies' access lists, with the key their name
// gives. Temporaries (no
// part before the first dot, so no key) are left out. The error when the folder could not be read
// to its end (what was read is in copies).
struct StoredCopy {
    std::string name;
    std::string key;
};
platform::Result<void> storedCopies(const platform::ConfinedFolder& store, const std::string& drive,
                                    std::vector<StoredCopy>& copies);

// For an index that has no file (missing, or set aside by a repair): every copy whose record
// names it and that has no entry gets its entry back; the copies that neither an entry nor a
// record names are added to the store's kept copies (KeptCopies.h), so that no later listing
// takes them for orphans. What it found; `error` set when the folder or the kept copies could
// not be read or written: then no index may be saved (some copies are not protected), as for an
// index that cannot be read.
struct Recovery {
    std::size_t entriesBack = 0;
    std::vector<std::string> withoutRecord; // names of copies kept without entry or record
    std::optional<platform::Error> error;   // why it is not complete, when it is not
};
Recovery recoverEntries(const platform::ConfinedFolder& store, const std::string& drive,
                        MarnIsolateList& index);

// What an operation takes an index as, once it is loaded: a missing index file gets the entries
// of the records back first (recoverEntries), and is unreadable when that could not be done whole.
IndexFileState withRecoveredEntries(IndexFileState state, const platform::ConfinedFolder& store,
                                    const std::string& drive, MarnIsolateList& index);

} // namespace quarvel::quarantine
