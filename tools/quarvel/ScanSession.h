// Runs the scans of one command line through the library, one path after another, and hands
// every result to the observers in order.
//
// Results arrive on the library's worker threads; the session serialises them under one lock,
// counts them, and wakes the command's thread when a request is over: after a file's one
// result, after a folder scan's last file, its "nothing to scan" result or its stop (-2).
//
// stop() may come from any thread at any time. It asks the library to stop the folder scan
// under way and starts no further path. The library clears a stop that arrives while it is
// still listing a folder, so the session asks again with every result until the scan ends.
#pragma once

#include "ScanObserver.h"
#include "SizeLimit.h"
#include "scan/PathExclusions.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace quarvel::cli {

class ScanSession {
public:
    ScanSession();
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    // Observers and the action are borrowed; they must outlive the session.
    void addObserver(ScanObserver& observer);
    void setAction(ScanAction& action);
    // The limit named in the reports of files the library did not read for their size.
    void setSizeLimit(const SizeLimit& limit);
    // The --exclude patterns, for the files named on the command line (the library applies them,
    // and --exclude-dir, to what its folder scans find).
    void setFileExclusions(std::shared_ptr<const scan::PathExclusions> exclusions);

    // Scans each path in turn: scanFolder for a folder, scanFile for a file or a missing name in
    // a folder that exists (the library reports it as an error); a device or pipe, and a folder
    // that does not exist ("no such folder"), are errors without a scan. Needs a successful Quarvel::init.
    // The totals' elapsed time is left to the caller.
    ScanTotals run(const std::vector<std::string>& paths);

    // Tells every observer that the run is over.
    void finish(const ScanTotals& totals);

    // True once run() has begun; before that there is nothing to stop.
    bool running() const { return m_running; }
    // Takes no lock; safe on any thread, also while result output blocks.
    void stop();

private:
    struct Shared;
    void scan(const std::string& path, bool folder);

    std::shared_ptr<const scan::PathExclusions> m_exclusions;

    std::shared_ptr<Shared> m_shared;
    std::atomic<bool> m_running{false};
};

} // namespace quarvel::cli
