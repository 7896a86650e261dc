#include "platform/LastError.h"
#include "quarantine/IsolateBatch.h"
#include "quarantine/PurgeFile.h"
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantinePath.h"
#include "quarvel/Quarvel.h"

#include <cerrno>

namespace {

// The drive form of a native path; any other text goes on as it is and fails as it always did
// (a missing file ENOENT, a text without a drive EINVAL).
std::string quarantineText(const std::string& path) {
    return quarvel::quarantine::quarantinePath(path).value_or(path);
}

} // namespace

bool Quarvel::isolateFile(const std::string& path, const std::string& info, bool deleteSource) {
    const bool isolated = quarvel::quarantine::isolateFile(quarantineText(path), info, deleteSource);
    errno = quarvel::platform::lastError(); // on success, why the source was not deleted (0: it was)
    return isolated;
}

bool Quarvel::unisolateFile(const std::string& path) {
    const bool restored = quarvel::quarantine::unisolateFile(quarantineText(path));
    errno = quarvel::platform::lastError(); // on success, why the record stays (0: it went)
    return restored;
}

std::vector<MarnIsolateResult> Quarvel::isolateFiles(const std::vector<MarnIsolateRequest>& files,
                                                     bool deleteSource) {
    std::vector<MarnIsolateRequest> inDriveForm = files;
    for (MarnIsolateRequest& file : inDriveForm) {
        file.path = quarantineText(file.path);
    }
    return quarvel::quarantine::isolateFiles(inDriveForm, deleteSource);
}

bool Quarvel::purgeFile(const std::string& path) {
    const bool purged = quarvel::quarantine::purgeFile(quarantineText(path));
    errno = purged ? 0 : quarvel::platform::lastError();
    return purged;
}

std::vector<MarnIsolateFile> Quarvel::getIsolateFiles(const std::string& drive) {
    return quarvel::quarantine::getIsolateFiles(drive);
}
