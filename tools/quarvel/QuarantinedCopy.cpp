#include "QuarantinedCopy.h"

#include "LocalTimeText.h"
#include "VisibleText.h"
#include "platform/FileOwner.h"
#include "quarvel/Quarvel.h"
#include "util/StoreNames.h"

#include <algorithm>

namespace quarvel::cli {
namespace {

// Whether the store file that the library keeps for the path text is there: the one test that
// restoring makes.
bool storedCopyExists(const std::string& libraryPath) {
    const auto standing = platform::standingEntry(util::storedFileName(libraryPath));
    return standing && standing->regular;
}

} // namespace

std::optional<QuarantinedCopy> quarantinedCopy(const std::string& libraryPath) {
    if (!storedCopyExists(libraryPath)) {
        return std::nullopt;
    }
    const auto files = Quarvel::getIsolateFiles(libraryPath.substr(0, 1));
    const auto found = std::ranges::find(files, libraryPath, &MarnIsolateFile::path);
    if (found != files.end()) {
        return QuarantinedCopy{found->isolateTime, found->info, true};
    }
    // Not listed: a copy without a record, which the listing has just deleted, or a store whose
    // index cannot be read, which keeps it.
    if (!storedCopyExists(libraryPath)) {
        return std::nullopt;
    }
    return QuarantinedCopy{0, "", false};
}

std::string describe(const QuarantinedCopy& copy) {
    if (!copy.recorded) {
        return "quarantined (its record cannot be read)";
    }
    return "quarantined " + localTimeText(copy.time) + " with the text '" + visible(copy.info) + "'";
}

} // namespace quarvel::cli
