// A drive's quarantine store: the scramble key and the store folder, opened for its owner alone.
// The names on disk are in util/StoreNames.h.
#pragma once

#include "platform/ConfinedFolder.h"
#include "quarantine/FolderFailure.h"
#include "util/StoreNames.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::quarantine {

// The key every store is scrambled with: a build setting, so that one build reads the stores
// another build of the same setting wrote.
extern const char* const kScrambleKey;

enum class StoreUse {
    existing, // a missing store is nothing (ENOENT)
    create    // a missing store is created
};

// Opens the store folder of a drive letter, everything in it to be reached through it. A store
// has one owner: the folder is used only when it is a real folder (never reached through a link)
// owned by the process's effective user, and one with access for group or others is tightened
// to the owner's alone. Anything else there is refused and left untouched: nothing, with
// lastError() EACCES (another owner, or a drive root that cannot be entered), ELOOP (a link),
// ENOTDIR (a file, a pipe). A store created here is for its owner alone and marked read-only,
// hidden, system and archive (attributes the file system cannot keep are skipped); an existing
// one keeps its attributes. A store folder that cannot be created or queried comes back as a
// FolderFailure, which the exported operations raise. The store is opened from the drive's root
// in the native form, as the operation converted it (StoredPath); a root the conversion failed
// for is a missing drive.
struct OpenedStore {
    std::optional<platform::ConfinedFolder> folder; // nothing, with lastError(), on a failure
    std::optional<FolderFailure> failure;
    bool created = false; // made here
};
OpenedStore openStore(const std::string& drive, const platform::NativePath& root, StoreUse use);
// The same from the drive letter alone (driveRootOf).
OpenedStore openStore(const std::string& drive, StoreUse use);

// The native root of a drive named by its letter alone: D -> D:\ in the native form.
platform::NativePath driveRootOf(const std::string& drive);

// Removes the store folder of a drive when it holds nothing, as an isolate that made it and then
// failed leaves it. The folder is reached as openStore reaches it; anything else stays, and so does
// lastError().
void removeStoreIfEmpty(const platform::NativePath& root);

// Whether an error of openStore is its refusal of what stands at the store's place.
bool isStoreRefusal(int error);

} // namespace quarvel::quarantine
