// What receives the results of a scan run: the text report, the JSON lines, the progress bar.
// A command adds its own observers to a ScanSession, and may give it one action that acts on
// each result before the observers see it (scan --move).
#pragma once

#include "ScanResult.h"

#include <string>
#include <vector>

namespace quarvel::cli {

class ScanObserver {
public:
    virtual ~ScanObserver() = default;
    // Called before each path is handed to the library; a folder is listed before its first
    // result arrives.
    virtual void starting(const std::string& path, bool folder) {
        (void)path;
        (void)folder;
    }
    // Called for every result, one at a time, on the library's worker threads.
    virtual void result(const ScanResult& result) = 0;
    // Called once on the command's thread when the run is over.
    virtual void finished(const ScanTotals& totals) = 0;
};

class ScanAction {
public:
    virtual ~ScanAction() = default;
    // Called for every result before any observer, one at a time; records what it did in it.
    virtual void act(ScanResult& result) = 0;
    // Results the action would rather take several at a time (moves into one store): the session
    // holds each such result, and every result after it so that the observers still see them
    // in order, and hands the held ones to actOnBatch when enough are held or the request ends.
    virtual bool batches(const ScanResult& result) const {
        (void)result;
        return false;
    }
    // Acts on the held results, in order; records what it did in each.
    virtual void actOnBatch(const std::vector<ScanResult*>& results) {
        for (ScanResult* result : results) {
            act(*result);
        }
    }
};

} // namespace quarvel::cli
