// What one file-scan thread owns, and what it does.
#pragma once

#include "quarvel/Quarvel.h"
#include "scan/EngineReference.h"

#include <string>

namespace quarvel::scan {

class FileScanTask {
public:
    FileScanTask(EngineReference engine, std::string path, ScanCallback callback);

    // Scans the file and reports it once. A callback that throws ends the task quietly.
    void run() noexcept;

private:
    EngineReference m_engine;
    std::string m_path;
    ScanCallback m_callback;
};

} // namespace quarvel::scan
