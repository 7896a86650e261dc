// Exit statuses of every command, as clamscan has them.
#pragma once

namespace quarvel::cli {

inline constexpr int kExitClean = 0;    // nothing found, everything done
inline constexpr int kExitInfected = 1; // at least one detection
inline constexpr int kExitError = 2;    // bad usage, a failure, or a scan that did not finish

} // namespace quarvel::cli
