#include "QuarantineMover.h"

#include "LinkedFile.h"
#include "QuarantinePaths.h"
#include "QuarantineReasons.h"
#include "StoreWait.h"
#include "quarvel/Quarvel.h"

#include <cerrno>

namespace quarvel::cli {
namespace {

MoveOutcome move(const ScanResult& result) {
    MoveOutcome outcome;
    // A link is not what was found: the file it leads to is, and that is what goes.
    std::string source = result.path;
    if (const auto linked = linkedFile(result.path)) {
        if (linked->native.empty()) {
            outcome.problem = linked->problem + "; the file stays";
            return outcome;
        }
        source = linked->native;
        outcome.linkTarget = inTypedForm(linked->native, result.path);
    }
    const auto path = libraryPath(source);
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
        } else if (isolated) {
            outcome.copied = true;
            outcome.problem = halfMoveProblem(error);
        } else {
            outcome.problem = isolateFailure(*path, error) + "; the file stays";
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
