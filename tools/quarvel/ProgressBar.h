// The progress bar of folder scans on a terminal: "[######------] 120/345 /path/of/the/file",
// the file being the last one reported. Drawn at most every 50 ms and only when the console is
// interactive; the session clears it when the run is over.
#pragma once

#include "ScanObserver.h"

#include <chrono>

namespace quarvel::cli {

class ProgressBar : public ScanObserver {
public:
    void result(const ScanResult& result) override;
    void finished(const ScanTotals& totals) override;

    // The bar's text for a terminal of `columns` columns.
    static std::string render(long index, long total, const std::string& path, int columns);

private:
    std::chrono::steady_clock::time_point m_lastDraw{};
};

} // namespace quarvel::cli
