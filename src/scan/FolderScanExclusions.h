// The exclusions that folder scans take when they start: one setting for the process, which the
// host may change at any time (a scan under way keeps the ones it started with).
#pragma once

#include "scan/PathExclusions.h"

#include <memory>

namespace quarvel::scan {

void useFolderScanExclusions(std::shared_ptr<const PathExclusions> exclusions);
// Never null: an empty set when none were given.
std::shared_ptr<const PathExclusions> folderScanExclusions();

} // namespace quarvel::scan
