/*
 * Runs the paths of a command one after another as requests to the library, whose callbacks arrive
 * on its worker threads. run() sorts each path by kind; scan() opens a request under a new id and
 * sleeps until the callback with the last result ends it. A result passes through deliver, where
 * the action may work on it or it may be held, and then report, which counts it and shows it to
 * the observers. One mutex guards this shared state, except for the atomic stop flag. Observers,
 * action and limit are set before run(), and finish() comes after it.
 */
#include "ScanSession.h"

#include "Console.h"
#include "HeldResults.h"
#include "UserPath.h"
#include "quarvel/Quarvel.h"

#include <boost/system/system_error.hpp>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace quarvel::cli {

// What the callbacks share with the command's thread. The callbacks own it jointly with the
// session, so a callback that comes late finds it alive and is ignored.
struct ScanSession::Shared {
    // Held while the action and the observers are called, so none of them may call a session
    // method that locks it: std::mutex is not recursive.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ScanObserver*> observers;
    ScanAction* action = nullptr;
    SizeLimit sizeLimit;
    // Atomic because stop() sets it without the mutex, and so need not wait for a result that is
    // being handled.
    std::atomic<bool> stopRequested{false};
    long request = 0;        // the request under way; results of any other are ignored
    // True between requests as well, so a late callback is refused even when its id is still the
    // newest.
    bool requestDone = true; // its last result has arrived
    ScanTotals totals;

    bool accepts(long id) const { return id == request && !requestDone; }

    HeldResults held;

    // The caller holds the mutex. A held result reaches report only later, so the totals may lag
    // behind what has been delivered.
    void deliver(ScanResult result) {
        held.deliver(std::move(result), action, [this](ScanResult shown) { report(std::move(shown)); });
    }
    void release() {
        held.release(action, [this](ScanResult shown) { report(std::move(shown)); });
    }

    void report(ScanResult result) {
        if (result.cached && result.verdict == Verdict::clean) {
            ++totals.cached;
        }
        if (result.move) {
            // A detection that was not moved raises four counters: notMoved and errors here,
            // scanned and infected below.
            ++(result.move->moved ? totals.moved : totals.notMoved);
            if (!result.move->moved) {
                ++totals.errors; // a detection left in place, or copied and left there as well
            }
        }
        switch (result.verdict) {
        case Verdict::clean:
            ++totals.scanned;
            break;
        case Verdict::infected:
            ++totals.scanned;
            ++totals.infected;
            break;
        case Verdict::error:
            ++totals.errors;
            break;
        case Verdict::stopped:
            totals.stopped = true;
            // The file reported as stopped was not scanned either, hence the + 1: a stop at file 4
            // of 10 leaves out 10 - 4 + 1 = 7.
            totals.notScanned += result.total - result.index + 1;
            break;
        case Verdict::tooLarge:
            ++totals.tooLarge;
            totals.sizeLimit = result.limit;
            break;
        case Verdict::excluded:
            ++(result.excludedFolder ? totals.excludedFolders : totals.excludedFiles);
            break;
        }
        for (ScanObserver* observer : observers) {
            observer->result(result);
        }
    }

    // Needs the mutex held. Held results are released first, so they are in the totals before the
    // waiting thread wakes.
    void endRequest() {
        release();
        requestDone = true;
        changed.notify_all();
    }

    void fileResult(long id, int code, std::string text, std::string path) {
        const std::lock_guard lock(mutex);
        if (!accepts(id)) {
            return;
        }
        deliver(inspected(libraryResult(code, std::move(text), std::move(path)), sizeLimit));
        endRequest();
    }

    void folderResult(long id, const std::string& folder, int code, std::string text, std::string path,
                      long index, long total, bool cached) {
        const std::lock_guard lock(mutex);
        if (!accepts(id)) {
            return;
        }
        // The one callback of a folder without files to scan. A folder that lists without trouble
        // and is simply empty delivers nothing and just ends the request.
        if (total <= 0) {
            // Nothing to scan (0), or the engine is not loaded (-1). The library reports a folder
            // it cannot list as an open error; one that it could not even look at (a race with
            // its permissions) may still come as empty, and is an error here too.
            if (code != 0) {
                deliver(libraryResult(code, std::move(text), folder));
            } else if (const auto problem = folderListingProblem(folder)) {
                deliver(systemError(problem->value(), problem->message(), folder));
            }
            endRequest();
            return;
        }
        // Kept apart because the result is moved away before the test for the end of the request.
        const Verdict verdict = verdictOf(code);
        ScanResult result = libraryResult(code, std::move(text), std::move(path), index, total);
        result.cached = cached;
        deliver(inspected(std::move(result), sizeLimit));
        if (verdict == Verdict::stopped || index >= total) {
            endRequest();
        } else if (stopRequested) {
            Quarvel::stopScanFolder(); // a stop made while the folder was listed was cleared
        }
    }

    // A callback must not throw into the library: what cannot be reported ends the request.
    void failRequest(long id, const std::string& path, const char* what) {
        // Can lock again: the lock of fileResult or folderResult was given up when its exception
        // left it.
        const std::lock_guard lock(mutex);
        if (!accepts(id)) {
            return;
        }
        ++totals.errors;
        try {
            release(); // the results held before the failure still count
        } catch (...) {
            // Dropped so that the release inside endRequest does not meet the same results again.
            held.drop();
        }
        endRequest();
        Console::instance().err("quarvel: " + path + ": results lost: " + what);
    }
};

ScanSession::ScanSession() : m_shared(std::make_shared<Shared>()) {}

// No request has the id -1, so callbacks that come later are refused, and the pointers to
// observers that may soon be gone are cleared.
ScanSession::~ScanSession() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->request = -1;
    m_shared->observers.clear();
}

void ScanSession::addObserver(ScanObserver& observer) {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->observers.push_back(&observer);
}

void ScanSession::setAction(ScanAction& action) {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->action = &action;
}

void ScanSession::setSizeLimit(const SizeLimit& limit) {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->sizeLimit = limit;
}

void ScanSession::setFileExclusions(std::shared_ptr<const scan::PathExclusions> exclusions) {
    m_exclusions = std::move(exclusions);
}

// The flag keeps run() from starting further paths; the library call ends the folder scan under
// way. A single file being scanned is finished.
void ScanSession::stop() {
    m_shared->stopRequested = true;
    Quarvel::stopScanFolder();
}

ScanTotals ScanSession::run(const std::vector<std::string>& paths) {
    m_running = true;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (m_shared->stopRequested) {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->totals.stopped = true;
            // Counts the path at i too: with 5 paths and a stop seen at i = 2, 3 are skipped.
            m_shared->totals.pathsSkipped = static_cast<long>(paths.size() - i);
            break;
        }
        switch (pathKind(paths[i])) {
        case PathKind::folder:
            scan(paths[i], true);
            break;
        case PathKind::file:
            if (m_exclusions && m_exclusions->excludesFile(paths[i])) {
                const std::lock_guard lock(m_shared->mutex);
                // Results delivered directly from run() belong to no request, so observers get no
                // starting() call for them.
                m_shared->deliver(libraryResult(-3, "excluded file", paths[i]));
            } else {
                scan(paths[i], false);
            }
            break;
        case PathKind::special: {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->deliver(systemError(EINVAL, "Not a regular file", paths[i]));
            break;
        }
        case PathKind::missingFolder: {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->deliver(systemError(ENOENT, "no such folder", paths[i]));
            break;
        }
        }
    }
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->totals;
}

void ScanSession::finish(const ScanTotals& totals) {
    const std::lock_guard lock(m_shared->mutex);
    Console::instance().clearStatus(); // the progress line ends with the run, before any summary
    for (ScanObserver* observer : m_shared->observers) {
        observer->finished(totals);
    }
}

void ScanSession::scan(const std::string& path, bool folder) {
    std::unique_lock lock(m_shared->mutex);
    // Set before the library is called, so that even an immediate callback finds its request open.
    const long id = ++m_shared->request;
    m_shared->requestDone = false;
    for (ScanObserver* observer : m_shared->observers) {
        observer->starting(path, folder);
    }
    // The callbacks take this mutex, so it must be free before the library is called.
    lock.unlock();

    // The callbacks hold the shared state; observers are reached only through it.
    const std::shared_ptr<Shared> shared = m_shared;
    try {
        if (folder) {
            // Captures the path by value, since the callback may outlive this call. It is
            // noexcept, so an exception that got out would end the program; both catch blocks turn
            // it into a failed request.
            Quarvel::scanFolder(path, [shared, id, path](int code, std::string text, std::string file,
                                                         long index, long total) noexcept {
                try {
                    const bool cached = Quarvel::isCachedResult(); // asked on the library's thread
                    shared->folderResult(id, path, code, std::move(text), std::move(file), index, total,
                                         cached);
                } catch (const std::exception& error) {
                    shared->failRequest(id, path, error.what());
                } catch (...) {
                    shared->failRequest(id, path, "unknown failure");
                }
            });
        } else {
            Quarvel::scanFile(path,
                              [shared, id, path](int code, std::string text, std::string file) noexcept {
                                  try {
                                      shared->fileResult(id, code, std::move(text), std::move(file));
                                  } catch (const std::exception& error) {
                                      shared->failRequest(id, path, error.what());
                                  } catch (...) {
                                      shared->failRequest(id, path, "unknown failure");
                                  }
                              });
        }
    } catch (const std::exception& error) {
        // The library could not start its worker.
        lock.lock();
        // A boost system_error carries the system's own code; any other exception is reported as
        // EAGAIN.
        const auto* system = dynamic_cast<const boost::system::system_error*>(&error);
        m_shared->deliver(systemError(system != nullptr ? system->code().value() : EAGAIN,
                                      std::string("cannot start the scan: ") + error.what(), path));
        // No callback will end this request, and without this call the wait below would never
        // return.
        m_shared->endRequest();
        lock.unlock();
    }

    lock.lock();
    // The condition is tested before sleeping, so a request that has already ended returns at
    // once.
    m_shared->changed.wait(lock, [&] { return m_shared->requestDone; });
}

} // namespace quarvel::cli
