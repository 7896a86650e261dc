// The files of one folder scan through the cache of clean verdicts. A file the cache holds, as it
// stands now, is reported clean without being read. A file found clean is kept when the engine
// read it whole (within both size limits) and it had settled before its scan began: a change
// within the time stamps' granularity of the scan could leave the same stamps on other content,
// so such a file is scanned again next time.
#pragma once

#include "scan/CleanVerdictCache.h"
#include "scan/ScanLimits.h"
#include "scan/ScanOneFile.h"

#include <cstdint>
#include <optional>
#include <string>

struct cl_engine;

namespace quarvel::scan {

class CleanVerdictScan {
public:
    // A file must have been left alone this long before its scan for its clean verdict to be kept.
    static constexpr std::int64_t kSettledNs = 2'000'000'000;

    // Without a cache every file is scanned.
    CleanVerdictScan(const cl_engine* engine, std::optional<CleanVerdictCache> cache);
    // Saves what was learnt.
    ~CleanVerdictScan();
    CleanVerdictScan(const CleanVerdictScan&) = delete;
    CleanVerdictScan& operator=(const CleanVerdictScan&) = delete;

    struct Outcome {
        ScanResult result;
        bool cached = false; // the clean verdict of an earlier scan, the file not read
    };
    Outcome scan(const std::string& nativePath);

    // Whether the file at the path would be taken from the cache as it stands (for read-ahead).
    bool holds(const std::string& nativePath) const;

private:
    bool readWhole(std::int64_t size) const;

    const cl_engine* m_engine;
    std::optional<CleanVerdictCache> m_cache;
    ScanLimits m_limits;
};

} // namespace quarvel::scan
