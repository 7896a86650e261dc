// The stored copies a store keeps although neither an entry of its index nor a record of their
// own names them: copies of an older build, or of a file system that keeps no records, found
// while the index was missing or damaged. Their paths are unknown, so they cannot be listed, but
// a restore or purge of their path still finds them; the listing never deletes them. The names
// live in a small file of the store (util::kKeptCopiesFileName), one per line as its length in
// decimal, a space and the name, so that any name fits.
#pragma once

#include "platform/ConfinedFolder.h"

#include <optional>
#include <set>
#include <string>

namespace quarvel::quarantine {

using KeptCopies = std::set<std::string>;

// The names kept in the store: none when the file is missing; the error when it exists but
// cannot be read (then no copy may be taken for an orphan).
platform::Result<KeptCopies> readKeptCopies(const platform::ConfinedFolder& store);

// Writes the names in place of the file's, whole or not at all; no names removes the file.
// The error when the file is as it was.
platform::Result<void> writeKeptCopies(const platform::ConfinedFolder& store, const KeptCopies& names);

} // namespace quarvel::quarantine
