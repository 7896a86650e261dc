// One result of a scan as the library's callbacks report it, and the totals of a run.
#pragma once

#include "QuarantinedCopy.h"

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

// Where a result's code comes from.
enum class CodeSource {
    Library, // a status of the library's callbacks
    System,  // an errno value, for a failure the command found itself (a folder it cannot open)
};

// What scan --move did with a detection.
struct MoveOutcome {
    bool moved = false;
    std::string problem;                     // why not, when not moved
    std::optional<QuarantinedCopy> replaced; // the older copy of the same path that gave way
};

struct ScanResult {
    Verdict verdict = Verdict::Clean;
    int code = 0;
    std::string text;
    std::string path;
    // Place in a folder scan's list, from 1, and its size; both 0 for a single file.
    long index = 0;
    long total = 0;
    CodeSource source = CodeSource::Library;
    std::optional<MoveOutcome> move; // set for detections when the scan moves them
};

// A result of the library's callbacks; its verdict follows from the code.
ScanResult libraryResult(int code, std::string text, std::string path, long index = 0, long total = 0);
// An error the command found itself, with the errno value behind it.
ScanResult systemError(int error, std::string text, std::string path);

// Verdict of a status code of the library's callbacks.
Verdict verdictOf(int code);

struct ScanTotals {
    long scanned = 0;  // files scanned, clean or infected
    long infected = 0; // files with a detection
    long errors = 0;   // files or paths that could not be scanned
    bool stopped = false;
    long notScanned = 0;    // files of a stopped folder scan left out
    long pathsSkipped = 0;  // paths of the command line not started after a stop
    bool moveAsked = false; // scan --move
    long moved = 0;         // detections moved to quarantine
    long notMoved = 0;      // detections that could not be moved
    std::chrono::duration<double> elapsed{};
};

// The exit status that the totals call for: 1 for any detection, otherwise 2 when something
// could not be scanned or the run was stopped, otherwise 0.
int exitStatusOf(const ScanTotals& totals);

} // namespace quarvel::cli
