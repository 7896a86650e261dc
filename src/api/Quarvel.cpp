/*
 * Forwards the scan calls to one engine shared by the whole process, reached through a pointer
 * that stays null until init.
 */
#include "quarvel/Quarvel.h"

#include "api/LibraryLog.h"
#include "scan/ScanEngine.h"

#include <clamav.h>

namespace {

// The process's one engine: made by the first init, never reset or destroyed.
quarvel::scan::ScanEngine* s_engine = nullptr;

} // namespace

bool Quarvel::init() {
    // Log and engine are set up once, but loadDatabases runs on every call, so init after uninit
    // reuses the same engine.
    if (s_engine == nullptr) {
        quarvel::api::openLibraryLog();
        s_engine = new quarvel::scan::ScanEngine();
    }
    return s_engine->loadDatabases();
}

bool Quarvel::uninit() {
    // The pointer stays set after release; before any init the short circuit gives false.
    return s_engine != nullptr && s_engine->release();
}

void Quarvel::scanFile(const std::string& path, const ScanCallback& callback) {
    if (s_engine != nullptr) {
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

const char* Quarvel::getErrorMsg(int code) {
    return cl_strerror(static_cast<cl_error_t>(code));
}
