// clamscan's report: "PATH: NAME FOUND" per detection, "PATH: TEXT ERROR" per file that could
// not be scanned, and a summary at the end. Clean files print nothing. With scan --move, each
// detection is followed by what became of it, and the summary counts the moved files.
#pragma once

#include "ScanObserver.h"

#include <string>
#include <utility>

namespace quarvel::cli {

class TextReport : public ScanObserver {
public:
    // command: the name its messages on standard error start with ("quarvel scan: ...").
    explicit TextReport(std::string command = "scan") : m_command(std::move(command)) {}
    void result(const ScanResult& result) override;
    void finished(const ScanTotals& totals) override;

private:
    std::string m_command;
};

} // namespace quarvel::cli
