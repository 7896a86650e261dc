// The scan options every file is scanned with, and the database load options.
#pragma once

#include <clamav.h>

namespace quarvel::scan {

// All matches, archives parsed, broken executables flagged, partial mail messages, hashes kept.
inline constexpr cl_scan_options kScanOptions{
    .general = CL_SCAN_GENERAL_ALLMATCHES,
    .parse = CL_SCAN_PARSE_ARCHIVE,
    .heuristic = CL_SCAN_HEURISTIC_BROKEN,
    .mail = CL_SCAN_MAIL_PARTIAL_MESSAGE,
    .dev = CL_SCAN_DEV_COLLECT_SHA,
};

// Phishing signatures and URLs, bytecode: the engine library's standard set.
inline constexpr unsigned kLoadOptions = CL_DB_STDOPT;

// The values the design binds, whatever a later engine library calls them.
static_assert(kScanOptions.general == 0x1 && kScanOptions.parse == 0x1 && kScanOptions.heuristic == 0x2 &&
              kScanOptions.mail == 0x1 && kScanOptions.dev == 0x1);
static_assert(kLoadOptions == 0x200A);

} // namespace quarvel::scan
