/*
 * Prints each finding as it arrives and the counts at the end. Nothing is tallied here: result()
 * keeps no state, and finished() takes its numbers from the totals it is given. Findings and
 * successful moves go to the normal output, while a move that did not fully succeed goes to the
 * error output under the command's name.
 */
#include "TextReport.h"

#include "Console.h"
#include "OpenReasons.h"
#include "SizeLimit.h"
#include "VisibleText.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace quarvel::cli {
namespace {

// Tells three outcomes apart: moved, copied without the original being moved, and neither. In the
// second case the problem text stands alone, because "cannot move to quarantine" would hide that a
// copy was made.
void reportMove(const std::string& command, const std::string& path, const MoveOutcome& move) {
    std::string replaced;
    if (move.replaced) {
        replaced = " in place of the copy " + describe(*move.replaced);
    }
    // For a link the target is shown too, as "link -> target", since the file concerned is not the
    // one at the scanned path.
    const std::string moved = visible(move.linkTarget.empty() ? path : path + " -> " + move.linkTarget);
    if (move.moved) {
        Console::instance().out(moved + ": moved to quarantine" + replaced);
    } else if (move.copied) {
        Console::instance().err("quarvel " + command + ": " + moved + ": " + move.problem);
    } else {
        Console::instance().err("quarvel " + command + ": " + visible(path) +
                                ": cannot move to quarantine: " + move.problem);
    }
}

} // namespace

void TextReport::result(const ScanResult& result) {
    switch (result.verdict) {
    case Verdict::infected:
        Console::instance().out(visible(result.path + ": " + result.text) + " FOUND");
        // The detection line is printed first, so the line on the move can be read as its sequel.
        // Without a move outcome only the detection appears.
        if (result.move) {
            reportMove(m_command, result.path, *result.move);
        }
        break;
    case Verdict::error:
        Console::instance().out(
            visible(result.path) + ": " + result.text +
            (result.openError != 0 ? " (" + openFailureReason(result.openError) + ")" : "") + " ERROR");
        break;
    case Verdict::tooLarge:
        Console::instance().out(visible(result.path) + ": not scanned, larger than " +
                                sizeText(result.limit) + " (" + std::string(result.limitOption) +
                                " raises the limit) SKIPPED");
        break;
    // These verdicts print no line of their own; exclusions and a stop show up in the summary.
    // They are listed without a default label, so that a compiler's switch warning can point here
    // when a Verdict is added.
    case Verdict::clean:
    case Verdict::stopped:
    case Verdict::excluded:
        break;
    }
}

void TextReport::finished(const ScanTotals& totals) {
    const double seconds = totals.elapsed.count();
    // Rounded down before it is split into minutes and seconds: 125.7 gives "125.700 sec (2 m 5
    // s)".
    const auto whole = static_cast<long>(std::floor(seconds));
    std::ostringstream text;
    text << "\n----------- SCAN SUMMARY -----------\n"
         << "Scanned files: " << totals.scanned << "\n"
         << "Infected files: " << totals.infected << "\n"
         << "Errors: " << totals.errors << "\n";
    // From here on, a line appears only when it applies, so a plain scan shows just the counts
    // above and the time.
    if (totals.cached > 0) {
        text << "Unchanged since an earlier clean scan: " << totals.cached << " (not read again)\n";
    }
    if (totals.tooLarge > 0) {
        text << "Not scanned, larger than " << sizeText(totals.sizeLimit) << ": " << totals.tooLarge << "\n";
    }
    if (totals.excludedFolders > 0 || totals.excludedFiles > 0) {
        text << "Excluded: " << totals.excludedFolders
             << (totals.excludedFolders == 1 ? " folder, " : " folders, ") << totals.excludedFiles
             << (totals.excludedFiles == 1 ? " file" : " files") << "\n";
    }
    // Depends on whether a move was asked for, not on the count, so "Moved to quarantine: 0" is
    // printed when nothing was moved. The "not moved" part needs at least one such file.
    if (totals.moveAsked) {
        text << "Moved to quarantine: " << totals.moved;
        if (totals.notMoved > 0) {
            text << ", not moved: " << totals.notMoved;
        }
        text << "\n";
    }
    // After a stop the other counts cover only part of the request, so the files and paths left
    // out are named here.
    if (totals.stopped) {
        text << "Stopped: " << totals.notScanned << " files not scanned";
        if (totals.pathsSkipped > 0) {
            text << ", " << totals.pathsSkipped << " paths not started";
        }
        text << "\n";
    }
    text << "Time: " << std::fixed << std::setprecision(3) << seconds << " sec (" << whole / 60 << " m "
         << whole % 60 << " s)";
    Console::instance().out(text.str());
}

} // namespace quarvel::cli
