#include "QuarantineMover.h"

#include "QuarantinePaths.h"
#include "QuarantineReasons.h"
#include "StoreWait.h"
#include "quarvel/Quarvel.h"

#include <cerrno>

namespace quarvel::cli {
namespace {

MoveOutcome move(const ScanResult& result) {
    MoveOutcome outcome;
    const auto path = libraryPath(result.path);
    if (!path) {
        outcome.problem = "not on any drive (see QUARVEL_DRIVES)";
        return outcome;
    }
    if (!restorable(*path)) {
        outcome.problem = notRestorableProblem(*path) + "; the file stays";
        return outcome;
    }
    waitForStore((*path)[0], "scan");
    try {
        const auto older = quarantinedCopy(*path);
        errno = 0;
        const bool isolated = Quarvel::isolateFile(*path, result.text, true);
        const int error = errno;
        if (isolated) {
            outcome.replaced = older;
        }
        if (isolated && error == 0 && !sourceStillThere(*path)) {
            outcome.moved = true;
        } else {
            outcome.problem =
                isolated ? "copied to quarantine; the source could not be deleted: " + sourceNotDeleted(error)
                         : isolateFailure(*path, error) + "; the file stays";
        }
    } catch (const std::exception& error) {
        outcome.problem = storeProblem(*path, error);
    }
    return outcome;
}

} // namespace

void QuarantineMover::act(ScanResult& result) {
    if (result.verdict == Verdict::infected) {
        result.move = move(result);
    }
}

} // namespace quarvel::cli
