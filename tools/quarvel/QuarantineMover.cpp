#include "QuarantineMover.h"

#include "LinkedFile.h"
#include "QuarantinePaths.h"
#include "QuarantineReasons.h"
#include "QuarantinedCopy.h"
#include "StoreWait.h"
#include "quarvel/Quarvel.h"

#include <cerrno>
#include <map>
#include <optional>

namespace quarvel::cli {
namespace {

// A detection on its way into the store.
struct Move {
    ScanResult* result;
    std::string path; // the library's text for it
    std::optional<QuarantinedCopy> older;
    std::string linkTarget; // the file a link led to, as typed
};

// What the library did with one file, in the words of the outcome.
MoveOutcome outcomeOf(const Move& move, const MarnIsolateResult& done) {
    MoveOutcome outcome;
    outcome.linkTarget = move.linkTarget;
    if (done.isolated) {
        outcome.replaced = move.older;
    }
    if (done.isolated && done.error == 0 && !sourceStillThere(move.path)) {
        outcome.moved = true;
    } else if (done.isolated) {
        outcome.copied = true;
        outcome.problem = halfMoveProblem(done.error);
    } else {
        outcome.problem = isolateFailure(move.path, done.error) + "; the file stays";
    }
    return outcome;
}

// The moves of one drive through one library call.
void moveAll(const std::vector<Move>& moves) {
    std::vector<MarnIsolateRequest> files;
    for (const Move& move : moves) {
        files.push_back({move.path, move.result->text});
    }
    try {
        const auto done = Quarvel::isolateFiles(files, true);
        for (std::size_t i = 0; i < moves.size(); ++i) {
            moves[i].result->move = outcomeOf(moves[i], done[i]);
        }
    } catch (const std::exception& error) {
        for (const Move& move : moves) {
            MoveOutcome outcome;
            outcome.linkTarget = move.linkTarget;
            outcome.problem = storeProblem(move.path, error);
            move.result->move = outcome;
        }
    }
}

// The detection's library path, or nothing with the outcome that says why it stays. A link is
// not what was found: the file it leads to is, and that is what goes (linkTarget says which).
std::optional<std::string> movablePath(ScanResult& result, std::string& linkTarget) {
    std::string source = result.path;
    if (const auto linked = linkedFile(result.path)) {
        if (linked->native.empty()) {
            result.move = MoveOutcome{};
            result.move->problem = linked->problem + "; the file stays";
            return std::nullopt;
        }
        source = linked->native;
        linkTarget = inTypedForm(linked->native, result.path);
    }
    const auto path = libraryPath(source);
    if (!path) {
        result.move = MoveOutcome{};
        result.move->problem = "not on any drive (see QUARVEL_DRIVES)";
        return std::nullopt;
    }
    if (!restorable(*path)) {
        result.move = MoveOutcome{};
        result.move->problem = notRestorableProblem(*path) + "; the file stays";
        return std::nullopt;
    }
    return path;
}

} // namespace

bool QuarantineMover::batches(const ScanResult& result) const {
    return result.verdict == Verdict::infected;
}

void QuarantineMover::act(ScanResult& result) {
    if (batches(result)) {
        actOnBatch({&result});
    }
}

void QuarantineMover::actOnBatch(const std::vector<ScanResult*>& results) {
    std::map<char, std::vector<Move>> byDrive; // letters in drive form are upper case
    for (ScanResult* result : results) {
        std::string linkTarget;
        auto path = movablePath(*result, linkTarget);
        if (!path) {
            continue;
        }
        const char drive = static_cast<char>((*path)[0] & ~0x20);
        if (!byDrive.contains(drive)) {
            waitForStore(drive, "scan"); // before the look at an older copy, which lists the store
        }
        try {
            auto older = quarantinedCopy(*path);
            byDrive[drive].push_back({result, std::move(*path), std::move(older), std::move(linkTarget)});
        } catch (const std::exception& error) {
            result->move = MoveOutcome{};
            result->move->linkTarget = linkTarget;
            result->move->problem = storeProblem(*path, error);
        }
    }
    for (const auto& [drive, moves] : byDrive) {
        moveAll(moves);
    }
}

} // namespace quarvel::cli
