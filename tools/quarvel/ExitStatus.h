// Exit statuses of every command, as clamscan has them.
#pragma once

namespace quarvel::cli {

enum ExitStatus : int {
    kExitClean = 0,    // nothing found, everything done
    kExitInfected = 1, // at least one detection
    kExitError = 2,    // bad usage, a failure, or a scan that did not finish
};

} // namespace quarvel::cli
