// One result of a scan as the library's callbacks report it, and the totals of a run.
#pragma once

#include "QuarantinedCopy.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::cli {

enum class Verdict {
    clean,    // status 0
    infected, // status 1; the text is the signature name
    error,    // any other status: the file could not be scanned
    stopped,  // -2: the folder scan stopped before this file, which was not scanned
    tooLarge, // CL_EMAXSIZE: a file larger than the engine's size limit, which it did not read
    excluded, // -3: a folder or file left out by --exclude-dir or --exclude, not scanned
};

// Where a result's code comes from.
enum class CodeSource {
    library, // a status of the library's callbacks
    system,  // an errno value, for a failure the command found itself (a folder it cannot open)
};

// What scan --move did with a detection.
struct MoveOutcome {
    bool moved = false;
    bool copied = false;                     // not moved, but a copy is in the quarantine
    std::string problem;                     // why not, when not moved
    std::string linkTarget;                  // the file a link led to, which was moved in its place
    std::optional<QuarantinedCopy> replaced; // the older copy of the same path that gave way
};

struct ScanResult {
    Verdict verdict = Verdict::clean;
    int code = 0;
    std::string text;
    std::string path;
    // Place in a folder scan's list, from 1, and its size; both 0 for a single file.
    long index = 0;
    long total = 0;
    CodeSource source = CodeSource::library;
    // For the library's open error: the system's error behind it (0 when unknown).
    int openError = 0;
    bool excludedFolder = false; // excluded: a folder, not a file
    // For a file too large to scan: its size and the limit.
    std::uint64_t size = 0;
    std::uint64_t limit = 0;
    std::string_view limitOption;    // the option that raises it
    std::optional<MoveOutcome> move; // set for detections when the scan moves them
    bool cached = false;             // clean by an earlier scan's verdict, the file unchanged since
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
    long notScanned = 0;      // files of a stopped folder scan left out
    long pathsSkipped = 0;    // paths of the command line not started after a stop
    bool moveAsked = false;   // scan --move
    long moved = 0;           // detections moved to quarantine
    long notMoved = 0;        // detections that could not be moved (each an error too)
    long tooLarge = 0;        // files larger than the size limit, not scanned
    long cached = 0;          // of the files scanned, those unchanged since an earlier clean scan
    long excludedFolders = 0; // left out by --exclude-dir, with everything in them
    long excludedFiles = 0;   // left out by --exclude
    std::uint64_t sizeLimit = 0;
    std::chrono::duration<double> elapsed{};
};

// The exit status that the totals call for: 2 when a detection could not be moved as asked,
// else 1 for any detection, else 2 when something could not be scanned (too large included) or
// the run was stopped, else 0.
int exitStatusOf(const ScanTotals& totals);

} // namespace quarvel::cli
