// Isolate, restore and list: the quarantine operations of the exported class. They run one at a
// time in the process (one quarantine lock) on the caller's thread.
#pragma once

#include "quarantine/FolderFailure.h"
#include "quarvel/Quarvel.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::quarantine {

// What an isolate or a restore gives: done or not (the reason in platform::lastError()), and the
// failure of a folder that the exported operation raises (FolderFailure.h) when there is one.
struct Outcome {
    bool done = false;
    std::optional<FolderFailure> failure;
    explicit operator bool() const { return done; }
};

// Each operation holds the store folder locked against every other process for its whole run and
// reads the index file again when it changed since this process last read or wrote it.

// A store is used only when it is a real folder owned by the process's effective user
// (QuarantineStore.h); any other store is refused (false, EACCES, ELOOP or ENOTDIR) and left
// untouched, and a listing of it is empty. Everything in a store is reached through the store
// folder itself, without following links. A path text holding NUL is refused (EINVAL).

// Stores a scrambled copy of the file in its drive's store, with its own record on it
// (CopyRecords.h), records it in the index and, when asked, deletes the source once both are
// safely written and the store folder is flushed (a flush that fails keeps the source: true,
// with its error in lastError()). The source is reached as restore
// reaches its target (folder by folder, no other user's link followed: ELOOP) and read from the
// file so opened; a last part that is a trusted link is read through, and then neither it nor
// its target is deleted (lastError() ELOOP). With deleteSource the name is removed in the folder
// the walk pinned, and only while it is still the file copied. False, with the source untouched,
// when the file is missing, has no drive letter, lies inside a store, cannot be copied in full,
// the store is refused, or the index file exists but cannot be read (EBADMSG) or cannot be
// written. A store folder that cannot be created or queried is a FolderFailure; one this isolate
// made is removed again when it fails and the folder holds nothing. Every false leaves its reason in
// platform::lastError(); a true leaves 0 there, or why deleteSource could not delete the file.
Outcome isolateFile(const std::string& path, const std::string& info, bool deleteSource);

// Restores the stored copy of the path (written exactly as it was isolated), replacing a file
// there only once the restored copy is complete, then deletes the stored copy and its entry. The
// folders of the path are opened one by one from the root and created when missing; a link among
// them that neither root nor the running user owns is refused (false, ELOOP). The restored file
// keeps the permission bits and modification time it had, and as root its owner. Nothing of it is
// readable outside the store before it is in place, and a kill leaves the old file or the new one
// (or, between the removal of the old and the linking of the new, none, with the copy still
// stored). An unreadable index file is left as it is. A true leaves 0 in lastError(), or why the
// record or the stored copy could not be removed. A store folder, or a folder of the path, that
// cannot be created or queried, and a path without a folder part, are FolderFailures.
// With intoFolder (a native folder, created like the path's folders when missing) the file goes
// there under its own name instead, and the record and the copy go as after any restore.
Outcome unisolateFile(const std::string& path, const std::optional<std::string>& intoFolder = std::nullopt);

// Lists the store of a drive (the letter alone), in the order the folder lists its files, and
// tidies it as StoreListing.h tells: a copy without an entry gets it back from its record, one
// that neither names is deleted only when the index was read whole, entries without a stored
// file are dropped. A missing index file is rebuilt from the records; when the index file cannot
// be read nothing is deleted or saved (lastError() EIO). Never raises; a list that is not
// whole leaves why in lastError() (EIO, or the error of a store folder refused or unreadable).
std::vector<MarnIsolateFile> getIsolateFiles(const std::string& drive);

} // namespace quarvel::quarantine
