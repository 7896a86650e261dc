// The progress bar of a scan on a terminal: "[######------] 120/345 /path/of/the/file", the file
// being the last one reported. One bar over all the paths of the command line: the counts run on
// from path to path, the total growing as each folder is listed. While a folder is listed, which
// may take long, the line says "listing FOLDER...". Drawn at most every 50 ms and only when
// standard error is a terminal; the session clears it when the run is over.
#pragma once

#include "ScanObserver.h"

#include <chrono>

namespace quarvel::cli {

class ProgressBar : public ScanObserver {
public:
    void starting(const std::string& path, bool folder) override;
    void result(const ScanResult& result) override;
    void finished(const ScanTotals& totals) override;

    // The bar's text for a terminal of `columns` columns.
    static std::string render(long index, long total, const std::string& path, int columns);
    // "listing FOLDER..." cut to a terminal of `columns` columns.
    static std::string renderListing(const std::string& folder, int columns);

private:
    long m_before = 0;   // files of the paths done before the one under way
    bool m_fresh = true; // nothing drawn yet for the path under way
    std::chrono::steady_clock::time_point m_lastDraw{};
};

} // namespace quarvel::cli
