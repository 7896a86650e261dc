#include "platform/LastError.h"
#include "quarantine/Quarantine.h"
#include "quarvel/Quarvel.h"

#include <cerrno>

bool Quarvel::isolateFile(const std::string& path, const std::string& info, bool deleteSource) {
    const bool isolated = quarvel::quarantine::isolateFile(path, info, deleteSource);
    errno = quarvel::platform::lastError(); // on success, why the source was not deleted (0: it was)
    return isolated;
}

bool Quarvel::unisolateFile(const std::string& path) {
    const bool restored = quarvel::quarantine::unisolateFile(path);
    errno = quarvel::platform::lastError(); // on success, why the record stays (0: it went)
    return restored;
}

std::vector<MarnIsolateFile> Quarvel::getIsolateFiles(const std::string& drive) {
    return quarvel::quarantine::getIsolateFiles(drive);
}
