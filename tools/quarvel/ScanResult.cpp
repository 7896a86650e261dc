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
    return result;
}

ScanResult systemError(int error, std::string text, std::string path) {
    ScanResult result = libraryResult(error, std::move(text), std::move(path));
    result.verdict = Verdict::Error;
    result.source = CodeSource::System;
    return result;
}

Verdict verdictOf(int code) {
    switch (code) {
    case 0:
        return Verdict::Clean;
    case 1:
        return Verdict::Infected;
    case -2:
        return Verdict::Stopped;
    default:
        return Verdict::Error;
    }
}

int exitStatusOf(const ScanTotals& totals) {
    if (totals.infected > 0) {
        return kExitInfected;
    }
    if (totals.errors > 0 || totals.stopped) {
        return kExitError;
    }
    return kExitClean;
}

} // namespace quarvel::cli
