// Whole files, read at once and replaced whole; text mode as TextMode.h has it.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/Result.h"
#include "platform/TextMode.h"

#include <string>
#include <string_view>

namespace quarvel::platform {

// The bytes of a whole file (a path text), as they are stored. The error as readTextFile's.
Result<std::string> readFileBytes(std::string_view path);
// The same for the entry name of a folder opened already, never through a link (ELOOP).
Result<std::string> readFileBytes(const ConfinedFolder& folder, std::string_view name);

// The text of a whole file (a path text) read in text mode. The error: notFound() when the path or
// its drive does not exist; EISDIR for a folder, ...
Result<std::string> readTextFile(std::string_view path);
// The same for the entry name of a folder opened already, never through a link (ELOOP).
Result<std::string> readTextFile(const ConfinedFolder& folder, std::string_view name);

enum class FileAccess {
    everyone, // the permission bits a new file gets by default
    ownerOnly // read and written by its owner alone
};

// Writes a whole file in text mode through an AtomicFile: the old file stays whole until the new
// one is complete. The error of the step that failed.
Result<void> writeTextFileAtomically(std::string_view path, std::string_view text,
                                     FileAccess access = FileAccess::everyone);
// The same as the entry name of a folder opened already; a link standing there is replaced.
Result<void> writeTextFileAtomically(const ConfinedFolder& folder, std::string_view name,
                                     std::string_view text, FileAccess access = FileAccess::everyone);

} // namespace quarvel::platform
