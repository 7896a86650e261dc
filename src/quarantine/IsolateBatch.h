// Isolating several files of one drive at once: the moves of a folder scan, which would
// otherwise lock the store, save the whole index and flush once per file.
#pragma once

#include "quarantine/QuarantineResult.h"
#include "quarvel/Quarvel.h"

#include <optional>
#include <vector>

namespace quarvel::quarantine {

// Files per batch: the copies of one batch are open at once until its index save.
inline constexpr std::size_t kIsolateBatchSize = 64;

// As isolateFile for each file, one result per file in order, under one store lock: the copies of
// each batch are written, each with its record, the index recording them saved once, the copies
// flushed together and put in place, the store folder flushed, and only then the sources of that
// batch deleted (a folder flush that fails keeps them all: true, with its error). A kill at any point leaves
// each source in place or recorded with its copy. Files on another drive than the first file's fail with
// EXDEV. A store folder that cannot be locked, or that is refused, fails every file with its error before
// anything is copied; one that cannot be created or queried is the raised Failure (what the exported
// operation raises, as isolateFile's) in place of the results.
QuarantineResult<std::vector<MarnIsolateResult>> isolateFiles(const std::vector<MarnIsolateRequest>& files,
                                                              bool deleteSource);

} // namespace quarvel::quarantine
