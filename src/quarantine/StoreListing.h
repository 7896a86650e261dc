// One pass over a held store's copies, as a listing makes it: what it holds, with the entries
// the index lacks brought back from the copies' records, and the store tidied where the index
// says enough to tidy it.
#pragma once

#include "quarantine/HeldStore.h"
#include "quarantine/KeptCopies.h"
#include "quarvel/Quarvel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quarvel::quarantine {

struct StoreListing {
    std::vector<MarnIsolateFile> files;       // in the order the folder lists its files
    std::size_t entriesBack = 0;              // entries put back from the copies' records
    KeptCopies kept;                          // copies that neither an entry nor a record names, kept
    std::optional<platform::Error> error;     // why the folder was not read to its end, when not
    std::optional<platform::Error> saveError; // why the index could not be saved, when it could not
};

// Lists the store. A copy the index has no entry for is listed from its own record, and the entry
// is put back and saved unless the index file cannot be read. A copy that neither an entry nor a
// record names is deleted only when the index was read whole from its file and the copy is not
// one of the store's kept copies (KeptCopies.h); entries without a copy are dropped. Nothing is
// deleted, dropped or saved when the index file cannot be read or the folder was not read to its
// end. The index is saved when it changed, or had no file.
StoreListing listStore(HeldStore& store, const std::string& drive);

} // namespace quarvel::quarantine
