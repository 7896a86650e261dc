// What one folder-watch thread owns, and what it does: waits for the files that land under the
// folder and scans each once it is closed, reporting it as a scan of one file does.
#pragma once

#include "platform/FileStamp.h"
#include "platform/FolderWatch.h"
#include "quarvel/Quarvel.h"
#include "scan/EngineReference.h"
#include "scan/PathExclusions.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace quarvel::scan {

class FolderWatches;

// The path text reported for a native path under a watched folder: the host's folder text with
// the names below the native folder joined to it as folder scans join them.
std::string watchedPathText(const std::string& folder, const std::string& nativeFolder,
                            const std::string& native);

class FolderWatchTask {
public:
    // The watch is registered with `watches` already; the task removes it when it ends.
    // Files the exclusions leave out are reported as left out, not scanned (the folders they
    // leave out are not watched at all).
    FolderWatchTask(FolderWatches* watches, EngineReference engine, std::string folder,
                    std::string nativeFolder, std::shared_ptr<platform::FolderWatch> watch,
                    ScanCallback callback, std::shared_ptr<const PathExclusions> exclusions);

    // Reports file after file until the watch is stopped or its folder is gone, then makes its
    // last callback. A callback that throws ends the watch quietly.
    void run() noexcept;

private:
    // The path text the host is given for a native path under the folder.
    std::string textOf(const std::string& native) const;
    void scanFile(const std::string& native, const std::string& text);
    void scanTree(const std::string& native);
    void report(int code, const std::string& text, const std::string& path);

    FolderWatches* m_watches; // lives until the process ends
    EngineReference m_engine;
    std::string m_folder;
    std::string m_native;
    std::shared_ptr<platform::FolderWatch> m_watch;
    ScanCallback m_callback;
    std::shared_ptr<const PathExclusions> m_exclusions;
    // The files scanned lately, as they stood when scanned; forgotten all at once when full.
    static constexpr std::size_t kRemembered = 65536;
    std::map<std::string, platform::FileStamp> m_scanned;
};

} // namespace quarvel::scan
