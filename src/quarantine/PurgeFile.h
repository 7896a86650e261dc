// Deleting a quarantined file for good: what a person does when the quarantined file is not
// wanted back, so that stores do not only grow.
#pragma once

#include <string>

namespace quarvel::quarantine {

// Removes the entry of the path (written exactly as it was isolated) from its drive's index and
// then its stored copy, under the same locks as isolate and restore. The index is saved first:
// a crash after it leaves a copy without an entry, which the next listing deletes. False, with
// lastError(): EINVAL no drive letter (or a NUL in the path), ENOENT nothing stored under the
// path, what openStore gives for a store that is not the user's own (EACCES, ELOOP, ENOTDIR), the
// system's reason when the store cannot be queried or locked, the index cannot be saved (nothing
// changed then) or the copy cannot be removed. An index file that cannot be read is left as it
// is and the copy removed, as a restore does. Never raises.
bool purgeFile(const std::string& path);

} // namespace quarvel::quarantine
