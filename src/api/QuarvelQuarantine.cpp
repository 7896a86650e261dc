#include "platform/LastError.h"
#include "quarantine/PurgeFile.h"
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantinePath.h"
#include "quarvel/Quarvel.h"

#include <cerrno>

namespace {

// A failure leaves its reason in errno, which the host shares with the library.
bool reported(bool result) {
    if (!result) {
        errno = quarvel::platform::lastError();
    }
    return result;
}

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
    return reported(quarvel::quarantine::unisolateFile(quarantineText(path)));
}

bool Quarvel::purgeFile(const std::string& path) {
    return reported(quarvel::quarantine::purgeFile(quarantineText(path)));
}

std::vector<MarnIsolateFile> Quarvel::getIsolateFiles(const std::string& drive) {
    return quarvel::quarantine::getIsolateFiles(drive);
}
