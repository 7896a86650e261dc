/*
 * Keeps one index per drive in a static map made on first use. The lock covers only lookup and
 * insertion; a returned reference stays valid until forgetIndexes.
 */
#include "quarantine/QuarantineIndexes.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace quarvel::quarantine {
namespace {

struct Indexes {
    std::mutex lock;
    std::map<std::string, MarnIsolateList> byDrive; // nodes never move
};

Indexes& indexes() {
    static Indexes all;
    return all;
}

} // namespace

MarnIsolateList& indexOfDrive(const std::string& drive) {
    std::string folded = drive;
    // C and c share one index; only ASCII letters are folded.
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    std::lock_guard guard(indexes().lock);
    return indexes().byDrive[folded];
}

void forgetIndexes() {
    std::lock_guard guard(indexes().lock);
    indexes().byDrive.clear();
}

} // namespace quarvel::quarantine
