#include "scan/FileScanTask.h"

#include "platform/NativePath.h"
#include "scan/ScanOneFile.h"

#include <utility>

namespace quarvel::scan {

FileScanTask::FileScanTask(EngineReference engine, std::string path, ScanCallback callback)
    : m_engine(std::move(engine)), m_path(std::move(path)), m_callback(std::move(callback)) {}

void FileScanTask::run() noexcept {
    try {
        const auto native = platform::NativePath::of(platform::DriveText(m_path));
        const ScanResult result = scanOneFile(m_engine.get(), native ? *native : std::string());
        if (m_callback) {
            m_callback(result.status, result.text, m_path);
        }
    } catch (...) {
        // The host's callback threw: nothing is left to report, and the host process goes on.
    }
}

} // namespace quarvel::scan
