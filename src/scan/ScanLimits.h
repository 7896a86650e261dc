// The engine's size limits, which the environment may raise or lower:
//   QUARVEL_MAX_FILESIZE   files larger than this are not scanned
//   QUARVEL_MAX_SCANSIZE   at most this much data is scanned of one file, archives unpacked; a
//                          file larger than this is not scanned at all
// The engine library calls a file it left unread for a limit clean; the scan reports it with the
// engine library's own code for an exceeded size instead (see leavesUnread).
// Each is a number of bytes with an optional K, M or G (times 1024 each), as in 150M; 0 lifts
// the limit. Unset, malformed or empty, the engine library's own default holds. They are read
// when the databases are loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct cl_engine;

namespace quarvel::scan {

inline constexpr const char* kMaxFileSizeVariable = "QUARVEL_MAX_FILESIZE";
inline constexpr const char* kMaxScanSizeVariable = "QUARVEL_MAX_SCANSIZE";

// "150M" -> 157286400. Nothing for anything but digits and one optional suffix (either case),
// and for a value that does not fit in a signed 64-bit number.
std::optional<std::uint64_t> parseSizeText(std::string_view text);

// Sets the engine's limits from the environment; before the engine is compiled. The variables
// that are unset or malformed leave the engine library's defaults.
void applyScanLimits(cl_engine* engine);

struct ScanLimits {
    std::uint64_t maxFileSize = 0; // 0: no limit
    std::uint64_t maxScanSize = 0; // 0: no limit

    // Whether the engine leaves a file of this size unread: one larger than either limit.
    bool leavesUnread(std::uint64_t size) const {
        return (maxFileSize != 0 && size > maxFileSize) || (maxScanSize != 0 && size > maxScanSize);
    }
};

// The limits an engine holds (the engine library may have cut a value down to what it supports).
ScanLimits scanLimitsOf(const cl_engine* engine);

// The limits a new engine gets from the environment, as the library's next load applies them.
ScanLimits configuredScanLimits();

} // namespace quarvel::scan
