/*
 * Hands out references into one process-wide map of indexes; the mutex guards the map alone, not
 * the later use of an index.
 */
#include "quarantine/QuarantineIndexes.h"

#include "platform/AsciiText.h"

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

MarnIsolateList& indexOfStore(const std::string& drive, const std::string& name) {
    // Only the drive is folded: "C" and "c" with the same name share one key.
    const std::string folded = platform::asciiLowered(drive) + ":" + name;
    std::lock_guard guard(indexes().lock);
    return indexes().byDrive[folded];
}

void forgetIndexes() {
    std::lock_guard guard(indexes().lock);
    // Destroys the indexes, so references indexOfStore returned earlier dangle.
    indexes().byDrive.clear();
}

} // namespace quarvel::quarantine
