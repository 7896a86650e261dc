// Runs the folder watches of one command line through the library and hands every result to the
// observers in order, until the watches are stopped or every watched folder is gone.
//
// Results arrive on the watches' threads; the session serialises them under one lock and counts
// them. Detections for the action (watch --move) are held and handed over in batches: when a
// batch is full, or once no further result has come for a moment, so that a file that lands
// alone is moved within a fraction of a second while a flood of them costs one store round per
// batch.
#pragma once

#include "ScanObserver.h"
#include "SizeLimit.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace quarvel::cli {

class WatchSession {
public:
    WatchSession();
    ~WatchSession();
    WatchSession(const WatchSession&) = delete;
    WatchSession& operator=(const WatchSession&) = delete;

    // Observers and the action are borrowed; they must outlive the session.
    void addObserver(ScanObserver& observer);
    void setAction(ScanAction& action);
    // Files larger than this are reported as not scanned, whatever the library says of them.
    void setSizeLimit(const SizeLimit& limit);

    // Starts watching every folder; on the first that cannot be watched, stops those started,
    // says why on standard error and gives false. Needs a successful Quarvel::init.
    bool start(const std::vector<std::string>& folders);
    // Waits until stop() or until every watched folder is gone, stops the watches and gives
    // the totals, their elapsed time left to the caller.
    ScanTotals run();
    // Tells every observer that the run is over.
    void finish(const ScanTotals& totals);

    // Takes no lock; safe on any thread, also while result output blocks.
    void stop();
    // Whether a watched folder was lost (gone, or its watch failed) or a folder under one could
    // not be watched.
    bool watchLost() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

// 2 when a detection could not be moved or a watch was lost, else 1 for any detection, else 0:
// a file that could not be scanned is reported but leaves the watch's status alone.
int watchExitStatus(const ScanTotals& totals, bool watchLost);

} // namespace quarvel::cli
