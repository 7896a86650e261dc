// What a command that reads a drive's whole quarantine (list, purge of a drive or a folder) says
// of a store it could not read or does not use, in the same words for every such command.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::cli {

// The stored copies in the user's own store folders of a drive, or nothing when one cannot be read.
std::optional<std::size_t> storedCopies(char drive);

// A store whose listing failed with errno error (EIO: its index cannot be read; otherwise its
// folder): what it is, what stays, what to do. On standard error under "quarvel COMMAND: drive
// D: ", or with --json a record of type "error".
void reportUnreadableStore(std::string_view command, char drive, int error, bool json);

// A store refused (storeRefusal's text): "not listed: ..." for list, "not purged: ..." for purge.
void reportStoreRefused(std::string_view command, char drive, const std::string& refused, bool json);

} // namespace quarvel::cli
