// The access lists of stored copies' sources, each kept in a file of its own beside its copy
// (util::accessListName): the copy itself is its owner's alone in the store, and a restore gives
// the file back the list its source had. Where the system keeps no lists apart from the
// permission bits (POSIX) a source's list is empty and no such file is made.
#pragma once

#include "platform/AtomicFile.h"
#include "platform/ConfinedFolder.h"
#include "platform/Result.h"

#include <optional>
#include <string>

namespace quarvel::quarantine {

// Puts list in place as the list of the copy storedName, before the copy itself is: a crash
// leaves no copy, or the copy with its list. An empty list removes the one kept for an older
// copy of that name. The list kept before (nothing when there was none), for putBackAccessList
// when the copy does not go in place after all; the error when the list could not be written or
// the older one read or removed.
platform::Result<std::optional<std::string>> replaceAccessList(const platform::ConfinedFolder& store,
                                                               const std::string& storedName,
                                                               const std::string& list,
                                                               platform::Durability durability);
// Puts back the list replaceAccessList gave, for an older copy that stays. Best effort: a copy
// whose list is missing restores with the folder's inherited list.
void putBackAccessList(const platform::ConfinedFolder& store, const std::string& storedName,
                       const std::optional<std::string>& previous);

// The list kept with the copy storedName: empty when there is none (a copy made where lists are
// not kept, or before they were); the error when one stands that cannot be read.
platform::Result<std::string> keptAccessList(const platform::ConfinedFolder& store,
                                             const std::string& storedName);

// Removes the list of the copy storedName once the copy went; none there is no failure.
platform::Result<void> removeAccessList(const platform::ConfinedFolder& store, const std::string& storedName);

} // namespace quarvel::quarantine
