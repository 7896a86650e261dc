/*
 * Turns status codes into results with a verdict, and the totals of a run into an exit status.
 * libraryResult takes the verdict from verdictOf; systemError builds on it but then overrides the
 * verdict, since errno values overlap the library's codes.
 */
#include "ScanResult.h"

#include "ExitStatus.h"

#include <utility>

namespace quarvel::cli {

ScanResult libraryResult(int code, std::string text, std::string path, long index, long total) {
    ScanResult result;
    result.verdict = verdictOf(code);
    result.code = code;
    result.text = std::move(text);
    result.path = std::move(path);
    result.index = index;
    result.total = total;
    // Told by the exact text; -3 with any other text, such as "excluded file", counts as a file.
    result.excludedFolder = result.verdict == Verdict::excluded && result.text == "excluded folder";
    return result;
}

ScanResult systemError(int error, std::string text, std::string path) {
    ScanResult result = libraryResult(error, std::move(text), std::move(path));
    // Without this, errno 1 (EPERM) would read as infected.
    result.verdict = Verdict::error;
    result.source = CodeSource::system;
    return result;
}

Verdict verdictOf(int code) {
    switch (code) {
    case 0:
        return Verdict::clean;
    case 1:
        return Verdict::infected;
    case -2:
        return Verdict::stopped;
    case -3:
        return Verdict::excluded;
    default:
        return Verdict::error;
    }
}

int exitStatusOf(const ScanTotals& totals) {
    if (totals.notMoved > 0) {
        return kExitError; // found, but left where it was: --move did not do what was asked
    }
    if (totals.infected > 0) {
        return kExitInfected;
    }
    // Reached only without detections.
    if (totals.errors > 0 || totals.stopped || totals.tooLarge > 0) {
        return kExitError;
    }
    return kExitClean;
}

} // namespace quarvel::cli
