// Deleting a quarantined file for good: what a person does when the quarantined file is not
// wanted back, so that stores do not only grow.
#pragma once

#include "platform/DriveText.h"
#include "platform/Result.h"

#include <string>

namespace quarvel::quarantine {

// Removes the record that the path's stored copy carries, then the entry of the path (written
// exactly as it was isolated) from its drive's index, then the copy, under the same locks as
// isolate and restore. A crash after the index is saved leaves a copy that neither an entry nor
// a record names, which the next listing deletes. Done once the record and the entry are gone,
// with 0 or why the copy itself could not be removed (the next listing removes it). The error
// when the file is still quarantined: EINVAL no drive letter (or a
// NUL in the path), ENOENT nothing stored under the path, what openStore gives for a store that
// is not the user's own (EACCES, ELOOP, ENOTDIR), the system's reason when the store cannot be
// queried or locked, the record cannot be removed or the index cannot be saved (the entry stays
// then). An index file that cannot be read is left as it is and the copy removed, as a restore
// does. Never raises.
struct Purged {
    int copyKept = 0;
};
platform::Result<Purged> purgeFile(const platform::DriveText& path);

} // namespace quarvel::quarantine
