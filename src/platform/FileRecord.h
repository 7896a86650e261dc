// A few bytes kept with a file apart from its contents, which stay with the file when it is
// renamed or linked elsewhere in its file system: an extended attribute here, an alternate data
// stream on Windows. A stored copy of the quarantine carries its own entry so. A new file gets
// its record through AtomicFile::keepRecord, before it is in place.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/Result.h"

#include <string>
#include <string_view>

namespace quarvel::platform {

// The record of the entry name of a folder opened already (never read through a link). The error:
// ENODATA when the file has none, ENOTSUP where the file system keeps none, ELOOP for a link, or
// the system's reason.
Result<std::string> fileRecord(const ConfinedFolder& folder, std::string_view name);

// Removes the record of the entry name. Done also when it had none or its file system keeps
// none; the error when a record stays.
Result<void> removeFileRecord(const ConfinedFolder& folder, std::string_view name);

} // namespace quarvel::platform
