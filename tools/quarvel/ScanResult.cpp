#include "ScanResult.h"

#include "ExitStatus.h"

namespace quarvel::cli {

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
