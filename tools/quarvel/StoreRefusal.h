// Why the quarantine of a drive refuses its store folder: a store has one owner and is a real
// folder, so another user's folder, a link or a file at its place is never used. What another
// user has at the drive's store name refuses nothing: the user's own store beside it is used.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarvel::cli {

// What stands at the place of the user's own store of a drive (the drive's store name, else the
// user's own name beside it) and why it is not used: the store, its owner or what it is, and how
// to map a drive of one's own; nothing when the store is the user's own folder or missing.
std::optional<std::string> storeRefusal(char drive);

// The user's own store folders of a drive as path texts (S:\.KVXISOLateDrive, S:\.KVXISOLateDrive-1000),
// those that stand as real folders of the user's.
std::vector<std::string> ownStoreFolders(char drive);

// The store folder text the quarantine uses for the user on a drive: the drive's store name,
// unless something not the user's own stands there, then the user's own name beside it.
std::string storeInUse(char drive);

// One line for a drive named by the user whose store name another user has: it is left alone,
// and where the user's own store is. Nothing otherwise.
std::optional<std::string> foreignStoreNote(char drive);

} // namespace quarvel::cli
