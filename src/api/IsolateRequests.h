// How the exported quarantine operations read the paths they are given, before anything is
// walked or locked: a text that no drive holds is refused at once, and the files of a batch are
// judged one by one as isolateFile judges a file.
#pragma once

#include "platform/NativePath.h"
#include "platform/Result.h"
#include "quarantine/QuarantineResult.h"
#include "quarvel/Quarvel.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::api {

// The text a quarantine operation works with: a drive form as it stands, a native absolute path
// in its drive form. EINVAL for a relative path, a network name, an empty text or a native path
// that no drive holds.
platform::Result<std::string> quarantineText(const std::string& path);

// The native folder a restore elsewhere puts the file into, read as quarantineText reads a path:
// EINVAL for one that no drive holds.
platform::Result<platform::NativePath> restoreFolder(const std::string& folder);

// The same for a file to isolate, which must also be there: ENOENT when nothing stands at the
// path (a missing name, or a file where a folder of the path should be), before any store is
// touched.
platform::Result<std::string> isolateText(const std::string& path);

// isolateFiles with every request judged as isolateFile judges it: one the two calls above
// refuse gets their error and keeps nothing else from going on (the drive of the batch is the
// first accepted file's). Requests that name one file (the same text up to the drive letter's
// case, '/' for '\' and "." or ".." parts, and the same file there) make one copy under the
// first one's text, with the last one's info as with calls in that order, and each gets that
// copy's result. A store folder that cannot be created or queried is the raised Failure in place of
// the results.
quarantine::QuarantineResult<std::vector<MarnIsolateResult>>
isolateRequests(const std::vector<MarnIsolateRequest>& files, bool deleteSource);

} // namespace quarvel::api
