/*
 * Turns the library's watch callbacks into counted results for the observers. A callback enters
 * Shared::result() on a watch's thread, takes the mutex and goes through deliver(), which holds
 * results for the action or passes them to report(). Meanwhile run() waits on the same state,
 * releases held detections after a quiet moment, and ends on a stop or when no watch is left.
 * Observers, action and size limit are set first, then come start(), run() and finish().
 */
#include "WatchSession.h"

#include "Console.h"
#include "ExitStatus.h"
#include "HeldResults.h"
#include "OpenReasons.h"
#include "VisibleText.h"
#include "platform/FolderWatch.h"
#include "quarvel/Quarvel.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quarvel::cli {
namespace {

using Clock = std::chrono::steady_clock;

// How long the held detections wait for more before they are moved.
constexpr auto kQuiet = std::chrono::milliseconds(100);
// How often the command's thread looks for a stop that came without the lock.
constexpr auto kStopCheck = std::chrono::milliseconds(200);

// Why a folder cannot be watched, with what to do about a limit.
std::string watchFailure(int error) {
    // Empty where the system has no such setting. The EMFILE case uses it only as that test, since
    // the setting to raise there is a different one.
    const std::string setting = platform::FolderWatch::watchLimitSetting();
    switch (error) {
    case ENOSPC:
        return "the limit of watched folders is reached" +
               (setting.empty() ? std::string() : "; raise " + setting + " (sysctl " + setting + "=524288)");
    case EMFILE:
        return "this user has too many watches open" +
               (setting.empty() ? std::string() : "; raise fs.inotify.max_user_instances");
    case EPERM:
        return "a quarantine store is not watched";
    case EAGAIN:
        return "the signature databases are not loaded";
    default:
        return openFailureReason(error);
    }
}

} // namespace

// The mutex guards every member except stopRequested, which is atomic so that stop() needs no
// lock. Callbacks share ownership of this state, so one that comes late still finds it alive and
// sees closed.
struct WatchSession::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ScanObserver*> observers;
    ScanAction* action = nullptr;
    SizeLimit sizeLimit;
    std::atomic<bool> stopRequested{false};
    bool closed = false; // the run is over: late callbacks are ignored
    long watching = 0;   // watches that have not made their last callback
    bool lost = false;
    ScanTotals totals;

    // Detections held for the action's next batch, and the results after them, in order.
    HeldResults held;
    Clock::time_point lastHeld;

    // Needs the mutex. The time is renewed by any result while something is held, not just by
    // detections: one held at 0 ms with a clean file after it at 60 ms is released no earlier than
    // 160 ms.
    void deliver(ScanResult result) {
        held.deliver(std::move(result), action, [this](ScanResult shown) { report(std::move(shown)); });
        if (!held.empty()) {
            lastHeld = Clock::now();
        }
    }
    void release() {
        held.release(action, [this](ScanResult shown) { report(std::move(shown)); });
    }

    void report(ScanResult result) {
        // A failed move counts twice, in notMoved and in errors, and the detection itself still
        // counts as scanned and infected below.
        if (result.move) {
            ++(result.move->moved ? totals.moved : totals.notMoved);
            if (!result.move->moved) {
                ++totals.errors;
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
        case Verdict::stopped:
            ++totals.errors;
            break;
        case Verdict::tooLarge:
            ++totals.tooLarge;
            totals.sizeLimit = result.limit;
            break;
        case Verdict::excluded:
            ++(result.excludedFolder ? totals.excludedFolders : totals.excludedFiles);
            break;
        }
        // Observers run with the mutex held, so they must not call session methods that lock it;
        // stop() is the exception.
        for (ScanObserver* observer : observers) {
            observer->result(result);
        }
    }

    void result(int code, std::string text, std::string path) {
        const std::lock_guard lock(mutex);
        if (closed) {
            return;
        }
        switch (code) {
        case -2: // the watch's last callback after a stop
            --watching;
            changed.notify_all();
            return;
        case -4: // the watch's last callback: its folder is gone, or the system's watch failed
            lost = true;
            deliver(libraryResult(code, std::move(text), std::move(path)));
            --watching;
            changed.notify_all();
            return;
        case -5: // a folder under the watch is not watched
            // The watch itself goes on and will still make its last callback, so watching is not
            // lowered here.
            lost = true;
            deliver(libraryResult(code, std::move(text), std::move(path)));
            return;
        default:
            deliver(inspected(libraryResult(code, std::move(text), std::move(path)), sizeLimit));
            changed.notify_all(); // a held detection waits for the quiet moment
        }
    }

    // Reached from the callback's handlers, after unwinding has released the lock taken in
    // result(). The loss counts as an error but not as a lost watch, so it does not change the
    // exit status.
    void failed(const char* what) {
        const std::lock_guard lock(mutex);
        if (!closed) {
            ++totals.errors;
            Console::instance().err(std::string("quarvel watch: a result was lost: ") + what);
        }
    }
};

WatchSession::WatchSession() : m_shared(std::make_shared<Shared>()) {}

WatchSession::~WatchSession() {
    // Called before locking, since the last callbacks it waits for need the mutex.
    Quarvel::stopWatchFolder();
    const std::lock_guard lock(m_shared->mutex);
    m_shared->closed = true;
    m_shared->observers.clear();
}

void WatchSession::addObserver(ScanObserver& observer) {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->observers.push_back(&observer);
}

void WatchSession::setAction(ScanAction& action) {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->action = &action;
}

void WatchSession::setSizeLimit(const SizeLimit& limit) {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->sizeLimit = limit;
}

bool WatchSession::start(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        {
            const std::lock_guard lock(m_shared->mutex);
            // Counted before the watch starts, because its last callback may come before
            // watchFolder returns.
            ++m_shared->watching;
        }
        const std::shared_ptr<Shared> shared = m_shared;
        bool started = false;
        int error = 0;
        try {
            started = Quarvel::watchFolder(
                folder, [shared, folder](int code, std::string text, std::string path) noexcept {
                    try {
                        shared->result(code, std::move(text), std::move(path));
                    } catch (const std::exception& failure) {
                        shared->failed(failure.what());
                    } catch (...) {
                        shared->failed("unknown failure");
                    }
                });
            // Read at once, before another call can change errno.
            error = errno;
        } catch (const std::exception&) {
            error = EAGAIN; // no thread for the watch
        }
        if (!started) {
            {
                const std::lock_guard lock(m_shared->mutex);
                // A watch that never started makes no last callback, so its count is taken back
                // here.
                --m_shared->watching;
            }
            Quarvel::stopWatchFolder();
            Console::instance().err("quarvel watch: " + visible(folder) +
                                    ": cannot watch: " + watchFailure(error));
            return false;
        }
        Console::instance().err("quarvel watch: watching " + visible(folder));
    }
    return true;
}

ScanTotals WatchSession::run() {
    Shared& shared = *m_shared;
    std::unique_lock lock(shared.mutex);
    while (!shared.stopRequested && shared.watching > 0) {
        if (!shared.held.empty() && Clock::now() - shared.lastHeld >= kQuiet) {
            shared.release();
        }
        // stop() notifies without the lock, so its signal can fall between the loop's test and
        // this wait. The timeout then bounds the delay: 200 ms with nothing held, 100 ms
        // otherwise.
        shared.changed.wait_for(lock, shared.held.empty() ? kStopCheck : kQuiet);
    }
    // The last callbacks need the mutex; keeping it here would block them and the call that waits
    // for them.
    lock.unlock();
    Quarvel::stopWatchFolder(); // returns after every watch's last callback
    lock.lock();
    // No more results can come now, so the rest is handed over without a quiet moment, and before
    // the totals are copied.
    shared.release();
    shared.closed = true;
    return shared.totals;
}

void WatchSession::finish(const ScanTotals& totals) {
    const std::lock_guard lock(m_shared->mutex);
    for (ScanObserver* observer : m_shared->observers) {
        observer->finished(totals);
    }
}

void WatchSession::stop() {
    m_shared->stopRequested = true;
    m_shared->changed.notify_all();
}

bool WatchSession::watchLost() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->lost;
}

// Three detections, all moved, give 1; if one of them was not moved, 2. Five unreadable files
// alone give 0.
int watchExitStatus(const ScanTotals& totals, bool watchLost) {
    if (totals.notMoved > 0 || watchLost) {
        return kExitError;
    }
    return totals.infected > 0 ? kExitInfected : kExitClean;
}

} // namespace quarvel::cli
