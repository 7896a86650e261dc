// Ctrl-C without work in a signal handler: SIGINT is blocked in every thread and taken by one
// watcher thread with sigwait, which then runs ordinary code.
//
// Construct it before any other thread starts (threads inherit the blocked signal from the
// thread that starts them, so the library's workers never see it). A program started with
// SIGINT ignored keeps ignoring it, and then nothing is watched.
#pragma once

#include <atomic>
#include <functional>
#include <string_view>
#include <thread>

namespace quarvel::cli {

class InterruptWatcher {
public:
    // onInterrupt runs on the watcher thread with the number of the interrupt, from 1. It must
    // not wait for locks that result output may hold: output can block on a full pipe.
    explicit InterruptWatcher(std::function<void(int count)> onInterrupt);
    ~InterruptWatcher();
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    // A line on standard error written without any lock; safe on any thread.
    static void note(std::string_view line);
    // Ends the process at once with a note on standard error; safe on any thread.
    [[noreturn]] static void exitNow(int status);

private:
    void watch();

    std::function<void(int)> m_onInterrupt;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

} // namespace quarvel::cli
