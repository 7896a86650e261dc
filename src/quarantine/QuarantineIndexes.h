// The in-memory quarantine indexes of the process: one per drive store, found by drive letter
// without regard to letter case, created empty on first use and kept until the process ends.
#pragma once

#include "quarantine/MarnIsolateList.h"

#include <string>

namespace quarvel::quarantine {

MarnIsolateList& indexOfDrive(const std::string& drive);

// Drops every in-memory index, so that the next operation reads the files as a new process
// would. For tests and fuzzing; no index may be in use.
void forgetIndexes();

} // namespace quarvel::quarantine
