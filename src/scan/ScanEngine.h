// The process's one wrapper around the engine library: databases, compiled engine, stop flag.
#pragma once

#include "platform/Result.h"
#include "quarvel/Quarvel.h"
#include "scan/FolderWatches.h"

#include <atomic>
#include <string>

struct cl_engine;

namespace quarvel::scan {

class ScanEngine {
public:
    // Pins the process to logical processor 3 (where it exists) and initialises the engine
    // library. One per process, never destroyed.
    ScanEngine();
    ScanEngine(const ScanEngine&) = delete;
    ScanEngine& operator=(const ScanEngine&) = delete;

    // Loads and compiles the databases of the engine library's default folder, unless loaded.
    bool loadDatabases();
    // Drops the compiled engine; scans still running keep it alive until they end. True when
    // nothing was loaded or the engine was let go.
    bool release();

    // Both return at once; results arrive through the callback on a worker thread.
    void startFileScan(const std::string& path, const ScanCallback& callback);
    void startFolderScan(const std::string& folder, const FolderScanCallback& callback);

    // Watches the folder tree on the caller's thread, then returns; results arrive through the
    // callback on the watch's own thread (FolderWatchTask.h). An error when the folder cannot be
    // watched, or EAGAIN when the databases are not loaded; the callback is then never called.
    platform::Result<void> startFolderWatch(const std::string& folder, const ScanCallback& callback);
    // Ends every watch and waits for their last callbacks (FolderWatches::stopAll).
    void stopFolderWatches() { m_watches.stopAll(); }

    // Ends every folder scan that is in its scanning loop before its next file.
    void requestStop() { m_stopRequested = true; }

    // Whether folder scans started from now on take and keep clean verdicts in the user's cache
    // (CleanVerdictCache.h). Off until asked for.
    void useVerdictCache(bool use) { m_useCache = use; }

    // For folder workers.
    void clearStop() { m_stopRequested = false; }
    bool stopRequested() const { return m_stopRequested; }

private:
    bool m_loaded = false;
    std::atomic<bool> m_stopRequested = false;
    cl_engine* m_engine = nullptr;
    std::atomic<bool> m_useCache = false;
    // What the verdicts of the loaded engine depend on; empty when the databases changed while
    // they were loaded, so that nothing is cached for them.
    std::string m_engineKey;
    FolderWatches m_watches;
};

} // namespace quarvel::scan
