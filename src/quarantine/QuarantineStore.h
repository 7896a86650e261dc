// A drive's quarantine store: the scramble key and the store folder's creation. The names on disk
// are in util/StoreNames.h.
#pragma once

#include "util/StoreNames.h"

#include <string>
#include <string_view>

namespace quarvel::quarantine {

// The key every store is scrambled with: a build setting, so that one build reads the stores
// another build of the same setting wrote.
extern const char* const kScrambleKey;

// Creates the store folder when missing, readable by its owner only, and marks it read-only,
// hidden, system and archive; an existing folder keeps its attributes. A folder that cannot be
// created raises boost::filesystem::filesystem_error; attributes the file system cannot keep are
// skipped.
void ensureStoreFolder(const std::string& folder);

} // namespace quarvel::quarantine
