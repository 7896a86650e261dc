// A drive's quarantine store: the scramble key and the store folder, opened for its owner alone.
// The names on disk are in util/StoreNames.h.
#pragma once

#include "platform/ConfinedFolder.h"
#include "quarantine/QuarantineResult.h"
#include "util/StoreNames.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// to the owner's alone. Anything else there is refused and left untouched: EACCES (another
// owner, or a drive root that cannot be entered), ELOOP (a link), ENOTDIR (a file, a pipe). A
// store created here is for its owner alone and marked read-only, hidden, system and archive
// (attributes the file system cannot keep are skipped); an existing one keeps its attributes. A
// store folder that cannot be created or queried is a raised Failure (QuarantineResult.h). The
// store is opened from the drive's root in the native form, as the operation converted it
// (StoredPath); a root the conversion failed for is a missing drive.
struct OpenedStore {
    platform::ConfinedFolder folder;
    bool created = false; // made here
    std::string name;     // the store's folder name on the drive
};
// The store of one folder name on the drive, by the rules above.
QuarantineResult<OpenedStore> openNamedStore(const std::string& drive, const platform::NativePath& root,
                                             const std::string& name, StoreUse use);
// The user's own store of a drive. The drive's store (kStoreFolderName) is its maker's; any other
// user of the drive, root included, has a store of their own beside it (util::userStoreName of
// platform::effectiveUserId()), so that what one user puts at the drive's store name stops
// nobody else. The drive's store where it is this user's, else this user's own one where it
// stands; a missing one is created (StoreUse::create) at the drive's store name when that is
// free, else at the user's own name. What another user has at the drive's store name is left
// alone and counts as no store; anything but this user's store at the user's own name is
// refused as above.
QuarantineResult<OpenedStore> openStore(const std::string& drive, const platform::NativePath& root,
                                        StoreUse use);
// The same from the drive letter alone (driveRootOf).
QuarantineResult<OpenedStore> openStore(const std::string& drive, StoreUse use);

// The native root of a drive named by its letter alone: D -> D:\ in the native form.
platform::NativePath driveRootOf(const std::string& drive);

// The folder names of the user's own stores on any drive, in the order they are searched: the
// drive's store, then the user's own one (missing when the user's id cannot be read).
std::vector<std::string> ownStoreNames();

// Removes the store folder of a drive (by its folder name) when it holds nothing, as an isolate
// that made it and then failed leaves it. The folder is reached as openStore reaches it; anything
// else stays.
void removeStoreIfEmpty(const platform::NativePath& root, const std::string& name);

// Whether an error of openStore is its refusal of what stands at the store's place.
bool isStoreRefusal(int error);
// Whether an error of openNamedStore says that what stands at that name is not the user's: a link,
// a file, another user's folder (not the user's own folder that cannot be entered).
bool isOthersStore(const std::string& drive, const std::string& name, int error);

} // namespace quarvel::quarantine
