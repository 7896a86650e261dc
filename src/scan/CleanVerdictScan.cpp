#include "scan/CleanVerdictScan.h"

#include "platform/InputFileStamp.h"

#include <chrono>
#include <clamav.h>
#include <utility>

namespace quarvel::scan {
namespace {

CleanFileKey keyOf(const platform::FileStamp& stamp) {
    return {stamp.identity.device, stamp.identity.file, stamp.size, stamp.modifiedNs, stamp.changedNs};
}

std::int64_t nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

CleanVerdictScan::CleanVerdictScan(const cl_engine* engine, std::optional<CleanVerdictCache> cache)
    : m_engine(engine), m_cache(std::move(cache)), m_limits(scanLimitsOf(engine)) {}

CleanVerdictScan::~CleanVerdictScan() {
    if (m_cache) {
        try {
            m_cache->save(); // a cache that cannot be written costs the next scan time, nothing else
        } catch (...) {
        }
    }
}

bool CleanVerdictScan::readWhole(std::int64_t size) const {
    const auto within = [size](std::uint64_t limit) {
        return limit == 0 || static_cast<std::uint64_t>(size) < limit;
    };
    return size >= 0 && within(m_limits.maxFileSize) && within(m_limits.maxScanSize);
}

CleanVerdictScan::Outcome CleanVerdictScan::scan(const std::string& nativePath) {
    // What the path names now, without opening it: a file held is not read at all.
    if (m_cache && !nativePath.empty()) {
        const auto now = platform::followedFileStamp(nativePath);
        if (now && now->regular && m_cache->take(keyOf(*now))) {
            return {{CL_CLEAN, cl_strerror(CL_CLEAN)}, true};
        }
    }
    const platform::InputFile file(nativePath);
    if (!m_cache || nativePath.empty() || !file.isOpen()) {
        return {scanOpenFile(m_engine, file, nativePath), false};
    }
    // The verdict is kept for the file read, by the stamps of the open file.
    const std::int64_t started = nanosecondsNow();
    const auto before = platform::fileStamp(file);
    Outcome outcome{scanOpenFile(m_engine, file, nativePath), false};
    if (outcome.result.status != CL_CLEAN || !before || !readWhole(before->size)) {
        return outcome;
    }
    // Unchanged while it was read, and settled before.
    const auto after = platform::fileStamp(file);
    if (after && *after == *before && before->modifiedNs + kSettledNs <= started &&
        before->changedNs + kSettledNs <= started) {
        m_cache->keep(keyOf(*before));
    }
    return outcome;
}

bool CleanVerdictScan::holds(const std::string& nativePath) const {
    if (!m_cache) {
        return false;
    }
    const auto stamp = platform::followedFileStamp(nativePath);
    return stamp && m_cache->holds(keyOf(*stamp));
}

} // namespace quarvel::scan
