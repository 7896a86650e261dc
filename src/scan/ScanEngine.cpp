#include "scan/ScanEngine.h"

#include "platform/Drives.h"
#include "platform/MemoryFolder.h"
#include "platform/ProcessorAffinity.h"
#include "scan/EngineKey.h"
#include "scan/EngineReference.h"
#include "scan/FileScanTask.h"
#include "scan/FolderScanExclusions.h"
#include "scan/FolderScanTask.h"
#include "scan/FolderWatchTask.h"
#include "scan/ScanLimits.h"
#include "scan/ScanOptions.h"
#include "util/StoreNames.h"

#include <boost/thread/thread.hpp>
#include <clamav.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace quarvel::scan {
namespace {

constexpr std::uint64_t kProcessorMask = 0x8; // logical processor 3 alone

// What a worker owns: its task, and the handle of its own thread.
template <typename Task> struct DetachedTask {
    explicit DetachedTask(Task&& work) : task(std::move(work)) {}
    Task task;
    std::mutex handing; // held by the starting thread until `self` is set
    boost::thread self;
};

// Runs the task on a thread of its own, detached at once, with the worker as the only owner of
// everything it touches. The thread's function holds nothing but the address of what it owns;
// the starting thread hands over its thread handle too, so that the worker detaches itself and
// the thread's data (function included) is let go on the worker, never under it. The caller
// waits for nothing: the worker takes the handle once the starting thread has put it down.
template <typename Task> void startDetached(Task task) {
    auto owned = std::make_unique<DetachedTask<Task>>(std::move(task));
    DetachedTask<Task>* const handed = owned.get();
    std::unique_lock handing(owned->handing);
    owned->self = boost::thread([handed] {
        const std::unique_ptr<DetachedTask<Task>> mine(handed);
        {
            const std::lock_guard handed_over(mine->handing);
            mine->self.detach();
        }
        mine->task.run();
    });
    static_cast<void>(owned.release()); // the worker has it now; until here a failed start deletes it
}

// The engine library makes and removes a scratch folder for every file it scans, and unpacks
// archives into it; on a disk file system that bookkeeping costs more than scanning a small file.
// So, unless the user chose the folder (TMPDIR), it goes to a memory file system that has room
// for a few scans' largest unpacking at once. What is scanned and reported stays the same.
void useMemoryScratchFolder(cl_engine* engine) {
    const char* chosen = std::getenv("TMPDIR");
    if (engine == nullptr || (chosen != nullptr && chosen[0] != '\0')) {
        return;
    }
    constexpr std::uint64_t kScansAtOnce = 4;
    int status = CL_SUCCESS;
    const long long largestScan = cl_engine_get_num(engine, CL_ENGINE_MAX_SCANSIZE, &status);
    if (status != CL_SUCCESS || largestScan <= 0) {
        return;
    }
    const auto folder =
        platform::memoryFolderWithRoom(kScansAtOnce * static_cast<std::uint64_t>(largestScan));
    if (folder) {
        cl_engine_set_str(engine, CL_ENGINE_TMPDIR, folder->c_str()); // on failure the default stays
    }
}

} // namespace

ScanEngine::ScanEngine() {
    // Where the processor is missing nothing changes.
    static_cast<void>(platform::setProcessAffinityMask(kProcessorMask));
    cl_init(CL_INIT_DEFAULT);
}

bool ScanEngine::loadDatabases() {
    if (m_loaded) {
        return true;
    }
    // A folder of the user's own (QUARVEL_DATABASE), else the engine library's default one.
    const char* chosen = std::getenv("QUARVEL_DATABASE");
    const char* folder = chosen != nullptr && chosen[0] != '\0' ? chosen : cl_retdbdir();
    if (folder == nullptr) {
        return false;
    }
    m_engine = cl_engine_new();
    if (m_engine != nullptr) {
        applyScanLimits(m_engine); // QUARVEL_MAX_FILESIZE, QUARVEL_MAX_SCANSIZE, before the
                                   // scratch folder is sized by them
    }
    useMemoryScratchFolder(m_engine);
    unsigned signatures = 0;
    const auto fingerprint = databaseFingerprint(folder);
    if (cl_load(folder, m_engine, &signatures, kLoadOptions) != CL_SUCCESS ||
        cl_engine_compile(m_engine) != CL_SUCCESS) {
        if (m_engine != nullptr) {
            cl_engine_free(m_engine);
            m_engine = nullptr;
        }
        return false;
    }
    // A database written while it was loaded leaves an engine whose content no fingerprint names.
    const bool settled = fingerprint && databaseFingerprint(folder) == fingerprint;
    m_engineKey = settled ? engineKeyOf(m_engine, signatures, *fingerprint) : std::string();
    m_loaded = true;
    return true;
}

bool ScanEngine::release() {
    if (!m_loaded) {
        return true;
    }
    const cl_error_t status = m_engine != nullptr ? cl_engine_free(m_engine) : CL_SUCCESS;
    m_loaded = status != CL_SUCCESS;
    if (!m_loaded) {
        m_engine = nullptr;
    }
    return status == CL_SUCCESS;
}

void ScanEngine::startFileScan(const std::string& path, const ScanCallback& callback) {
    if (!m_loaded) {
        if (callback) {
            callback(-1, "", path);
        }
        return;
    }
    startDetached(FileScanTask(EngineReference(m_engine), path, callback));
}

void ScanEngine::startFolderScan(const std::string& folder, const FolderScanCallback& callback) {
    if (!m_loaded) {
        if (callback) {
            callback(-1, "init failed", folder, 0, 0);
        }
        return;
    }
    startDetached(FolderScanTask(this, EngineReference(m_engine), folder, callback,
                                 m_useCache ? m_engineKey : std::string()));
}

platform::Result<void> ScanEngine::startFolderWatch(const std::string& folder, const ScanCallback& callback) {
    if (!m_loaded) {
        return platform::failure(EAGAIN, "init", folder);
    }
    if (util::mentionsStore(folder)) {
        return platform::failure(EPERM, "watch", folder); // a store is no place for new files
    }
    auto native = platform::toNativePath(folder);
    if (!native) {
        return std::move(native).error();
    }
    // Stores, and folders below the watched one that the folder scans' exclusions leave out, are
    // not watched.
    auto exclusions = folderScanExclusions();
    auto started =
        platform::FolderWatch::start(*native, [exclusions, folder, root = *native](const std::string& below) {
            return util::mentionsStore(below) ||
                   exclusions->excludesFolder(watchedPathText(folder, root, below));
        });
    if (!started) {
        return std::move(started).error();
    }
    auto watch = std::make_shared<platform::FolderWatch>(std::move(*started));
    m_watches.add(watch);
    try {
        startDetached(FolderWatchTask(&m_watches, EngineReference(m_engine), folder, *native, watch, callback,
                                      std::move(exclusions)));
    } catch (...) {
        m_watches.remove(watch);
        throw;
    }
    return {};
}

} // namespace quarvel::scan
