// The in-memory quarantine indexes of the process: one per store, found by drive letter without
// regard to letter case and the store's folder name, created empty on first use and kept until
// the process ends.
#pragma once

#include "quarantine/MarnIsolateList.h"

#include <string>

namespace quarvel::quarantine {

MarnIsolateList& indexOfStore(const std::string& drive, const std::string& name);

// Drops every in-memory index, so that the next operation reads the files as a new process
// would. For tests and fuzzing; no index may be in use.
void forgetIndexes();

} // namespace quarvel::quarantine
