// What receives the results of a scan run: the text report, the JSON lines, the progress bar.
// A command adds its own observers to a ScanSession to act on results (for example to move
// infected files away).
#pragma once

#include "ScanResult.h"

namespace quarvel::cli {

class ScanObserver {
public:
    virtual ~ScanObserver() = default;
    // Called for every result, one at a time, on the library's worker threads.
    virtual void result(const ScanResult& result) = 0;
    // Called once on the command's thread when the run is over.
    virtual void finished(const ScanTotals& totals) = 0;
};

} // namespace quarvel::cli
