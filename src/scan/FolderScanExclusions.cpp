/*
 * Holds one shared, unchanging set of exclusions under a mutex. Replacing it swaps the pointer
 * only, so whoever took the earlier set keeps it alive and unaltered.
 */
#include "scan/FolderScanExclusions.h"

#include <mutex>
#include <utility>

namespace quarvel::scan {
namespace {

std::mutex g_mutex;
std::shared_ptr<const PathExclusions> g_exclusions; // under g_mutex; null for none

} // namespace

void useFolderScanExclusions(std::shared_ptr<const PathExclusions> exclusions) {
    const std::lock_guard lock(g_mutex);
    g_exclusions = std::move(exclusions);
}

std::shared_ptr<const PathExclusions> folderScanExclusions() {
    {
        const std::lock_guard lock(g_mutex);
        if (g_exclusions) {
            return g_exclusions;
        }
    }
    // Built once, on the first call that finds nothing set, then shared by later ones.
    static const auto none = std::make_shared<const PathExclusions>();
    return none;
}

} // namespace quarvel::scan
