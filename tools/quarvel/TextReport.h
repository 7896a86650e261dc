// clamscan's report: "PATH: NAME FOUND" per detection, "PATH: TEXT ERROR" per file that could
// not be scanned, and a summary at the end. Clean files print nothing. With scan --move, each
// detection is followed by what became of it, and the summary counts the moved files.
#pragma once

#include "ScanObserver.h"

namespace quarvel::cli {

class TextReport : public ScanObserver {
public:
    void result(const ScanResult& result) override;
    void finished(const ScanTotals& totals) override;
};

} // namespace quarvel::cli
