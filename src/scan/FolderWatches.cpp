/*
 * Keeps the set of running watches under one mutex and lets a caller stop them and wait until they
 * have left it. A watch must be added before its thread can remove it, and each removal wakes the
 * waiting callers to look again.
 */
#include "scan/FolderWatches.h"

#include <algorithm>

namespace quarvel::scan {
namespace {

thread_local bool t_onWatchThread = false;

} // namespace

FolderWatches::OnWatchThread::OnWatchThread() noexcept {
    t_onWatchThread = true;
}

FolderWatches::OnWatchThread::~OnWatchThread() {
    t_onWatchThread = false;
}

void FolderWatches::add(const std::shared_ptr<platform::FolderWatch>& watch) {
    const std::lock_guard lock(m_mutex);
    m_running.insert(watch);
}

void FolderWatches::remove(const std::shared_ptr<platform::FolderWatch>& watch) {
    const std::lock_guard lock(m_mutex);
    m_running.erase(watch);
    m_ended.notify_all();
}

void FolderWatches::stopAll() {
    std::unique_lock lock(m_mutex);
    // The copy fixes which watches to wait for, and its shared pointers keep an ended watch's
    // address from being reused by a new one.
    const std::set<std::shared_ptr<platform::FolderWatch>> stopping = m_running;
    for (const auto& watch : stopping) {
        watch->stop();
    }
    if (t_onWatchThread) {
        return;
    }
    // Watches started meanwhile are not waited for: they were not stopped.
    m_ended.wait(lock, [&] {
        // The wait releases the mutex, so ending watches can get into remove.
        return std::none_of(stopping.begin(), stopping.end(),
                            [this](const auto& watch) { return m_running.contains(watch); });
    });
}

} // namespace quarvel::scan
