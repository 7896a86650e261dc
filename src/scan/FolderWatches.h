// The folder watches running in the process, so that one call can end them all and wait for
// their last callbacks.
#pragma once

#include "platform/FolderWatch.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

namespace quarvel::scan {

class FolderWatches {
public:
    // A watch that is about to run; the watch thread removes it when it has ended.
    void add(const std::shared_ptr<platform::FolderWatch>& watch);
    void remove(const std::shared_ptr<platform::FolderWatch>& watch);

    // Stops every watch that runs. Waits until each has made its last callback, except on a watch's
    // own thread (inside its callback), where it returns at once and the watches end after it.
    void stopAll();

    // Marks the calling thread as a watch's thread for as long as it lives.
    class OnWatchThread {
    public:
        OnWatchThread() noexcept;
        ~OnWatchThread();
        OnWatchThread(const OnWatchThread&) = delete;
        OnWatchThread& operator=(const OnWatchThread&) = delete;
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::set<std::shared_ptr<platform::FolderWatch>> m_running;
};

} // namespace quarvel::scan
