// Why the quarantine of a drive refuses its store folder: a store has one owner and is a real
// folder, so another user's folder, a link or a file at its place is never used.
#pragma once

#include <optional>
#include <string>

namespace quarvel::cli {

// What stands at the store's place of a drive and why it is not used: the store, its owner or
// what it is, and how to map a drive of one's own; nothing when the store is the user's own
// folder or missing.
std::optional<std::string> storeRefusal(char drive);

} // namespace quarvel::cli
