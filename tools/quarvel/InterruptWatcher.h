// Ctrl-C without work in a signal handler: the platform's listener takes it on a thread of its
// own, which then runs ordinary code, counting the interrupts.
//
// Construct it before any other thread starts (on POSIX threads inherit the blocked signal from
// the thread that starts them, so the library's workers never see it). A program started with
// interrupts ignored keeps ignoring them, and then nothing is watched.
#pragma once

#include "platform/InterruptListener.h"

#include <functional>
#include <optional>
#include <string_view>

namespace quarvel::cli {

class InterruptWatcher {
public:
    // onInterrupt runs on the watcher thread with the number of the interrupt, from 1. It must
    // not wait for locks that result output may hold: output can block on a full pipe. Throws
    // std::system_error when the interrupt cannot be taken over.
    explicit InterruptWatcher(std::function<void(int count)> onInterrupt);
    InterruptWatcher(const InterruptWatcher&) = delete;
    InterruptWatcher& operator=(const InterruptWatcher&) = delete;

    // A line on standard error written without any lock; safe on any thread.
    static void note(std::string_view line);
    // Ends the process at once with a note on standard error; safe on any thread.
    [[noreturn]] static void exitNow(int status);

private:
    void interrupted();

    std::function<void(int)> m_onInterrupt;
    int m_count = 0;                                       // touched by the listener's thread alone
    std::optional<platform::InterruptListener> m_listener; // last: it calls back into the members above
};

} // namespace quarvel::cli
