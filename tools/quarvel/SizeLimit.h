// The size above which the engine does not look at a file, and the scan options that set it.
//
// The library reports a file over the engine's file-size limit, or over its scan-size limit, as
// not read (CL_EMAXSIZE). The command knows the limits the library's engine applies (the same
// environment, read back from an engine of its own) and names the one that held and its option.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::cli {

struct SizeLimit {
    std::uint64_t bytes = 0; // 0: no limit
    std::string_view option; // the option that raises it: --max-filesize or --max-scansize
};

// The limit that the library's next load applies: the smaller of the two that are set.
SizeLimit configuredSizeLimit();

// "100 MiB", "1 KiB", "1500 bytes": exact, in the largest unit that divides the size.
std::string sizeText(std::uint64_t bytes);

// Reads --max-filesize and --max-scansize (SIZE: bytes, or with K, M or G; 0 lifts the limit)
// into the environment variables the library reads, and checks those variables when they come
// from the environment. False, after a line on standard error naming the bad value, when one
// is malformed or beyond what the engine can scan.
bool setSizeLimits(std::optional<std::string> maxFileSize, std::optional<std::string> maxScanSize);

} // namespace quarvel::cli
