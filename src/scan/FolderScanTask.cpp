#include "scan/FolderScanTask.h"

#include "scan/CachedResult.h"
#include "scan/CleanVerdictScan.h"
#include "scan/CollectFiles.h"
#include "scan/FolderReadAhead.h"
#include "scan/FolderScanExclusions.h"
#include "scan/ScanEngine.h"
#include "scan/ScanOneFile.h"

#include <clamav.h>
#include <utility>

namespace quarvel::scan {

FolderScanTask::FolderScanTask(ScanEngine* owner, EngineReference engine, std::string folder,
                               FolderScanCallback callback, std::string engineKey)
    : m_owner(owner), m_engine(std::move(engine)), m_folder(std::move(folder)),
      m_callback(std::move(callback)), m_engineKey(std::move(engineKey)),
      m_exclusions(folderScanExclusions()) {}

void FolderScanTask::run() noexcept {
    try {
        const std::vector<FoundFile> files = findFiles(m_folder, *m_exclusions);
        if (files.empty()) {
            if (m_callback) {
                m_callback(0, "", m_folder, 0, 0);
            }
            return;
        }
        // A stop made while the list was built is not meant for this scan.
        m_owner->clearStop();
        const long total = static_cast<long>(files.size());
        // Opened once the list is known, saved when the scan ends, however it ends.
        CleanVerdictScan verdicts(m_engine.get(),
                                  m_engineKey.empty() ? std::nullopt : CleanVerdictCache::open(m_engineKey));
        FolderReadAhead readAhead(
            files, [&verdicts](const FoundFile& file) { return !verdicts.holds(file.native); });
        for (long index = 1; index <= total; ++index) {
            const FoundFile& file = files[static_cast<std::size_t>(index - 1)];
            if (m_owner->stopRequested()) {
                if (m_callback) {
                    m_callback(-2, "stoped scan file", file.text, index, total);
                }
                return;
            }
            if (file.excludedFolder || file.excludedFile) {
                if (m_callback) {
                    m_callback(-3, file.excludedFolder ? "excluded folder" : "excluded file", file.text,
                               index, total);
                }
                continue;
            }
            readAhead.beforeScanning(static_cast<std::size_t>(index - 1));
            // A folder that could not be listed is reported as any path that cannot be opened.
            const CleanVerdictScan::Outcome outcome =
                file.unlistedFolder ? CleanVerdictScan::Outcome{{CL_EOPEN, cl_strerror(CL_EOPEN)}}
                                    : verdicts.scan(file.native);
            if (m_callback) {
                const CachedResultScope marked(outcome.cached);
                m_callback(outcome.result.status, outcome.result.text, file.text, index, total);
            }
        }
    } catch (...) {
        // The host's callback threw (or the list could not be held): this scan ends here and
        // the host process goes on.
    }
}

} // namespace quarvel::scan
