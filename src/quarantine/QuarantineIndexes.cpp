#include "quarantine/QuarantineIndexes.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace quarvel::quarantine {

MarnIsolateList& indexOfDrive(const std::string& drive) {
    static std::mutex lock;
    static std::map<std::string, MarnIsolateList> indexes; // nodes never move
    std::string folded = drive;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    std::lock_guard guard(lock);
    return indexes[folded];
}

} // namespace quarvel::quarantine
