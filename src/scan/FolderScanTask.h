// What one folder-scan thread owns, and what it does.
#pragma once

#include "quarvel/Quarvel.h"
#include "scan/EngineReference.h"
#include "scan/PathExclusions.h"

#include <memory>
#include <string>

namespace quarvel::scan {

class ScanEngine;

class FolderScanTask {
public:
    // engineKey: what the engine's verdicts depend on (EngineKey.h), for a scan that uses the
    // user's cache of clean verdicts; empty for one that reads every file.
    // The exclusions are the process's setting when the task is made (FolderScanExclusions.h).
    FolderScanTask(ScanEngine* owner, EngineReference engine, std::string folder, FolderScanCallback callback,
                   std::string engineKey = {});

    // Lists the folder, then scans and reports file after file until the end or a stop. A
    // callback that throws ends the scan quietly: nothing more is called for it.
    void run() noexcept;

private:
    ScanEngine* m_owner; // for the stop flag; lives until the process ends
    EngineReference m_engine;
    std::string m_folder;
    FolderScanCallback m_callback;
    std::string m_engineKey;
    std::shared_ptr<const PathExclusions> m_exclusions;
};

} // namespace quarvel::scan
