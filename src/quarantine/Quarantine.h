// Isolate, restore and list: the quarantine operations of the exported class. They run one at a
// time in the process (one quarantine lock) on the caller's thread.
#pragma once

#include "platform/DriveText.h"
#include "platform/NativePath.h"
#include "quarantine/QuarantineResult.h"
#include "quarvel/Quarvel.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::quarantine {

// An isolate done: 0, or why deleteSource could not delete the file.
struct Isolated {
    int sourceKept = 0;
};
// A restore done: 0, or why the record or the stored copy could not be removed.
struct Restored {
    int recordKept = 0;
};
// A listing: the files, and 0 or why the list is not whole.
struct IsolateListing {
    std::vector<MarnIsolateFile> files;
    int incomplete = 0;
};

// Each operation holds the store folder locked against every other process for its whole run and
// reads the index file again when it changed since this process last read or wrote it.

// A store is used only when it is a real folder owned by the process's effective user
// (QuarantineStore.h); any other store is refused (false, EACCES, ELOOP or ENOTDIR) and left
// untouched, and a listing of it is empty. Everything in a store is reached through the store
// folder itself, without following links. A path text holding NUL is refused (EINVAL). A store
// folder that cannot be created or queried is a raised Failure (QuarantineResult.h).

// Stores a scrambled copy of the file in its drive's store, with its own record on it
// (CopyRecords.h), records it in the index and, when asked, deletes the source once both are
// safely written and the store folder is flushed (a flush that fails keeps the source: done,
// with its error as sourceKept). The source is reached as restore
// reaches its target (folder by folder, no other user's link followed: ELOOP) and read from the
// file so opened; a last part that is a trusted link is read through, and then neither it nor
// its target is deleted (sourceKept ELOOP). With deleteSource the name is removed in the folder
// the walk pinned, and only while it is still the file copied. The error, with the source untouched,
// when the file is missing, has no drive letter, lies inside a store, cannot be copied in full,
// the store is refused, or the index file exists but cannot be read (EBADMSG) or cannot be
// written. A store folder this isolate made is removed again when it fails and the folder holds
// nothing.
QuarantineResult<Isolated> isolateFile(const platform::DriveText& path, const std::string& info,
                                       bool deleteSource);

// Restores the stored copy of the path (written exactly as it was isolated), replacing a file
// there only once the restored copy is complete, then deletes the stored copy and its entry. The
// folders of the path are opened one by one from the root and created when missing; a link among
// them that neither root nor the running user owns is refused (false, ELOOP). The restored file
// keeps the permission bits and modification time it had, and as root its owner. Nothing of it is
// readable outside the store before it is in place, and a kill leaves the old file or the new one
// (or, between the removal of the old and the linking of the new, none, with the copy still
// stored). An unreadable index file is left as it is. A store folder, or a folder of the path,
// that cannot be created or queried, and a path without a folder part, are raised Failures.
// With intoFolder (a native folder, created like the path's folders when missing) the file goes
// there under its own name instead, and the record and the copy go as after any restore.
QuarantineResult<Restored>
unisolateFile(const platform::DriveText& path,
              const std::optional<platform::NativePath>& intoFolder = std::nullopt);

// Lists the store of a drive (the letter alone), in the order the folder lists its files, and
// tidies it as StoreListing.h tells: a copy without an entry gets it back from its record, one
// that neither names is deleted only when the index was read whole, entries without a stored
// file are dropped. A missing index file is rebuilt from the records; when the index file cannot
// be read nothing is deleted or saved (incomplete EIO). Never raises; a list that is not whole
// says why (EIO, or the error of a store folder refused or unreadable).
IsolateListing getIsolateFiles(const std::string& drive);

} // namespace quarvel::quarantine
