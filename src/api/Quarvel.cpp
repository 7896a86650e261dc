/*
 * Forwards the host's scan calls to one process-wide engine and reports some failures through
 * errno. The engine exists only once init has made it: before that, scans and stop requests do
 * nothing, and a folder watch fails with EAGAIN. Folder scan exclusions and the verdict cache
 * choice do not need the engine, so the host may set them first.
 */
#include "quarvel/Quarvel.h"

#include "api/EngineMessageLog.h"
#include "api/LibraryLog.h"
#include "scan/CachedResult.h"
#include "scan/FolderScanExclusions.h"
#include "scan/PathExclusions.h"
#include "scan/ScanEngine.h"

#include <atomic>
#include <cerrno>
#include <clamav.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The process's one engine: made by the first init, never reset or destroyed.
quarvel::scan::ScanEngine* s_engine = nullptr;
// The host's choice for the cache of clean verdicts, which may come before the engine.
std::atomic<bool> s_useVerdictCache = false;

} // namespace

// Each call loads the databases, but only the first makes the engine; after a failed load, calling
// again retries on the same engine.
bool Quarvel::init() {
    if (s_engine == nullptr) {
        quarvel::api::openLibraryLog();
        quarvel::api::routeEngineMessagesToLog(); // before the engine library starts
        s_engine = new quarvel::scan::ScanEngine();
        s_engine->useVerdictCache(s_useVerdictCache);
    }
    return s_engine->loadDatabases();
}

bool Quarvel::uninit() {
    // False without an engine. The pointer stays set after release, so a later init reuses this
    // engine.
    return s_engine != nullptr && s_engine->release();
}

void Quarvel::scanFile(const std::string& path, const ScanCallback& callback) {
    if (s_engine != nullptr) {
        // Before init the callback is not called.
        s_engine->startFileScan(path, callback);
    }
}

void Quarvel::scanFolder(const std::string& folder, const FolderScanCallback& callback) {
    if (s_engine != nullptr) {
        s_engine->startFolderScan(folder, callback);
    }
}

void Quarvel::stopScanFolder() {
    if (s_engine != nullptr) {
        s_engine->requestStop();
    }
}

bool Quarvel::watchFolder(const std::string& folder, const ScanCallback& callback) {
    if (s_engine == nullptr) {
        errno = EAGAIN;
        return false;
    }
    const auto started = s_engine->startFolderWatch(folder, callback);
    // A started watch clears errno; a failed one leaves its reason there.
    errno = started ? 0 : started.error().code;
    return started.has_value();
}

void Quarvel::stopWatchFolder() {
    if (s_engine != nullptr) {
        s_engine->stopFolderWatches();
    }
}

bool Quarvel::excludeFromFolderScans(const std::vector<std::string>& folderPatterns,
                                     const std::vector<std::string>& filePatterns) {
    // Built before anything is replaced: patterns that make rejects leave the exclusions in use
    // untouched.
    auto exclusions = quarvel::scan::PathExclusions::make(folderPatterns, filePatterns);
    if (!exclusions) {
        errno = exclusions.error().code;
        return false;
    }
    quarvel::scan::useFolderScanExclusions(
        std::make_shared<const quarvel::scan::PathExclusions>(std::move(*exclusions)));
    return true;
}

void Quarvel::useVerdictCache(bool use) {
    // Stored even without an engine, because init passes the stored choice to the one it makes.
    s_useVerdictCache = use;
    if (s_engine != nullptr) {
        s_engine->useVerdictCache(use);
    }
}

bool Quarvel::isCachedResult() {
    return quarvel::scan::reportingCachedResult();
}

const char* Quarvel::getErrorMsg(int code) {
    // Codes are ClamAV's cl_error_t values, so ClamAV supplies the text.
    return cl_strerror(static_cast<cl_error_t>(code));
}

void Quarvel::setEngineMessageCallback(const EngineMessageCallback& callback) {
    quarvel::api::setEngineMessageCallback(callback);
}
