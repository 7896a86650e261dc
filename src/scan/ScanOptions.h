// The scan options every file is scanned with.
#pragma once

#include <clamav.h>

namespace quarvel::scan {

// All matches, archives parsed, broken executables flagged, partial mail messages, hashes kept.
inline constexpr cl_scan_options kScanOptions{
    .general = 1,   // CL_SCAN_GENERAL_ALLMATCHES
    .parse = 1,     // CL_SCAN_PARSE_ARCHIVE
    .heuristic = 2, // CL_SCAN_HEURISTIC_BROKEN
    .mail = 1,      // CL_SCAN_MAIL_PARTIAL_MESSAGE
    .dev = 1,       // CL_SCAN_DEV_COLLECT_SHA
};

// Database load options: CL_DB_PHISHING | CL_DB_PHISHING_URLS | CL_DB_BYTECODE.
inline constexpr unsigned kLoadOptions = 0x200A;

} // namespace quarvel::scan
