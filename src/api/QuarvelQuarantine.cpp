#include "platform/LastError.h"
#include "quarantine/Quarantine.h"
#include "quarvel/Quarvel.h"
#include "util/FileSystemError.h"

#include <cerrno>

namespace {

// The one place where the quarantine's results meet the host: a folder that cannot be created or
// queried raises the file-system library's error, as the operations promise; anything else is
// the result, its reason in errno, which the host shares with the library.
bool delivered(const quarvel::quarantine::Outcome& outcome) {
    if (outcome.failure) {
        quarvel::util::raiseFileSystemError(outcome.failure->operation, outcome.failure->path,
                                            outcome.failure->code);
    }
    errno = quarvel::platform::lastError();
    return outcome.done;
}

} // namespace

bool Quarvel::isolateFile(const std::string& path, const std::string& info, bool deleteSource) {
    // On success errno says why the source was not deleted (0: it was).
    return delivered(quarvel::quarantine::isolateFile(path, info, deleteSource));
}

bool Quarvel::unisolateFile(const std::string& path) {
    // On success errno says why the record stays (0: it went).
    return delivered(quarvel::quarantine::unisolateFile(path));
}

std::vector<MarnIsolateFile> Quarvel::getIsolateFiles(const std::string& drive) {
    return quarvel::quarantine::getIsolateFiles(drive);
}
