// Waiting for a quarantine store that another process holds: each quarantine operation locks its
// store for its whole run, and a long one elsewhere (or a stuck one) would look like a hang.
#pragma once

#include <string_view>

namespace quarvel::cli {

// Returns once no other process holds the store of the drive locked; when that takes more than
// a second, says on standard error that the command is waiting, and for which store. A store
// that cannot be opened is left to the operation to report.
void waitForStore(char drive, std::string_view command);

} // namespace quarvel::cli
