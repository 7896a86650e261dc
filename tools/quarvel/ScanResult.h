// One result of a scan as the library's callbacks report it, and the totals of a run.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quarvel::cli {

enum class Verdict {
    Clean,    // status 0
    Infected, // status 1; the text is the signature name
    Error,    // any other status: the file could not be scanned
    Stopped,  // -2: the folder scan stopped before this file, which was not scanned
};

struct ScanResult {
    Verdict verdict = Verdict::Clean;
    // The library's status code; empty for a failure the command found itself (a folder it
    // cannot open).
    std::optional<int> code;
    std::string text;
    std::string path;
    // Place in a folder scan's list, from 1, and its size; both 0 for a single file.
    long index = 0;
    long total = 0;
};

// Verdict of a status code of the library's callbacks.
Verdict verdictOf(int code);

struct ScanTotals {
    long scanned = 0;  // files scanned, clean or infected
    long infected = 0; // files with a detection
    long errors = 0;   // files or paths that could not be scanned
    bool stopped = false;
    long notScanned = 0;   // files of a stopped folder scan left out
    long pathsSkipped = 0; // paths of the command line not started after a stop
    std::chrono::duration<double> elapsed{};
};

// The exit status that the totals call for: 1 for any detection, otherwise 2 when something
// could not be scanned or the run was stopped, otherwise 0.
int exitStatusOf(const ScanTotals& totals);

} // namespace quarvel::cli
