#include "TextReport.h"

#include "Console.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace quarvel::cli {
namespace {

void reportMove(const std::string& path, const MoveOutcome& move) {
    std::string replaced;
    if (move.replaced) {
        replaced = " in place of the copy " + describe(*move.replaced);
    }
    if (move.moved) {
        Console::instance().out(path + ": moved to quarantine" + replaced);
    } else {
        Console::instance().err("quarvel scan: " + path + ": cannot move to quarantine: " + move.problem);
    }
}

} // namespace

void TextReport::result(const ScanResult& result) {
    switch (result.verdict) {
    case Verdict::Infected:
        Console::instance().out(result.path + ": " + result.text + " FOUND");
        if (result.move) {
            reportMove(result.path, *result.move);
        }
        break;
    case Verdict::Error:
        Console::instance().out(result.path + ": " + result.text + " ERROR");
        break;
    case Verdict::Clean:
    case Verdict::Stopped:
        break;
    }
}

void TextReport::finished(const ScanTotals& totals) {
    const double seconds = totals.elapsed.count();
    const auto whole = static_cast<long>(std::floor(seconds));
    std::ostringstream text;
    text << "\n----------- SCAN SUMMARY -----------\n"
         << "Scanned files: " << totals.scanned << "\n"
         << "Infected files: " << totals.infected << "\n"
         << "Errors: " << totals.errors << "\n";
    if (totals.moveAsked) {
        text << "Moved to quarantine: " << totals.moved;
        if (totals.notMoved > 0) {
            text << ", not moved: " << totals.notMoved;
        }
        text << "\n";
    }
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
