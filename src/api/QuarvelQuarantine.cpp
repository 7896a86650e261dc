#include "platform/LastError.h"
#include "quarantine/IsolateBatch.h"
#include "quarantine/PurgeFile.h"
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantinePath.h"
#include "quarvel/Quarvel.h"
#include "util/FileSystemError.h"

#include <cerrno>

namespace {

// The one place where the quarantine's results meet the host: a folder that cannot be created or
// queried raises the file-system library's error, as isolate and restore promise; anything else
// is the result, its reason in errno, which the host shares with the library.
void raiseIfAny(const std::optional<quarvel::quarantine::FolderFailure>& failure) {
    if (failure) {
        quarvel::util::raiseFileSystemError(failure->operation, failure->path, failure->code);
    }
}

bool delivered(const quarvel::quarantine::Outcome& outcome) {
    raiseIfAny(outcome.failure);
    errno = quarvel::platform::lastError();
    return outcome.done;
}

// The drive form of a native path; any other text goes on as it is and fails as it always did
// (a missing file ENOENT, a text without a drive EINVAL).
std::string quarantineText(const std::string& path) {
    return quarvel::quarantine::quarantinePath(path).value_or(path);
}

} // namespace

bool Quarvel::isolateFile(const std::string& path, const std::string& info, bool deleteSource) {
    // On success errno says why the source was not deleted (0: it was).
    return delivered(quarvel::quarantine::isolateFile(quarantineText(path), info, deleteSource));
}

bool Quarvel::unisolateFile(const std::string& path) {
    // On success errno says why the record stays (0: it went).
    return delivered(quarvel::quarantine::unisolateFile(quarantineText(path)));
}

std::vector<MarnIsolateResult> Quarvel::isolateFiles(const std::vector<MarnIsolateRequest>& files,
                                                     bool deleteSource) {
    std::vector<MarnIsolateRequest> inDriveForm = files;
    for (MarnIsolateRequest& file : inDriveForm) {
        file.path = quarantineText(file.path);
    }
    std::optional<quarvel::quarantine::FolderFailure> failure;
    auto results = quarvel::quarantine::isolateFiles(inDriveForm, deleteSource, &failure);
    raiseIfAny(failure);
    return results;
}

bool Quarvel::purgeFile(const std::string& path) {
    const bool purged = quarvel::quarantine::purgeFile(quarantineText(path));
    errno = purged ? 0 : quarvel::platform::lastError();
    return purged;
}

std::vector<MarnIsolateFile> Quarvel::getIsolateFiles(const std::string& drive) {
    auto files = quarvel::quarantine::getIsolateFiles(drive);
    errno = quarvel::platform::lastError(); // 0 for a whole listing
    return files;
}
