#include "quarantine/Quarantine.h"
#include "quarvel/Quarvel.h"

bool Quarvel::isolateFile(const std::string& path, const std::string& info, bool deleteSource) {
    return quarvel::quarantine::isolateFile(path, info, deleteSource);
}

bool Quarvel::unisolateFile(const std::string& path) {
    return quarvel::quarantine::unisolateFile(path);
}

std::vector<MarnIsolateFile> Quarvel::getIsolateFiles(const std::string& drive) {
    return quarvel::quarantine::getIsolateFiles(drive);
}
