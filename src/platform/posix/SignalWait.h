// One signal taken as an ordinary event: a thread of the waiter's own takes it with sigwait and
// runs a callback for each. The signal is blocked in the starting thread, which the threads it
// starts afterwards inherit; the waiter's thread blocks every other signal, so that one meant for
// another waiter never finds it open and ends the process. The interrupt and termination
// listeners are this, each for its signal.
#pragma once

#include "platform/Result.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace quarvel::platform::posix {

class SignalWait {
    struct Key {}; // made by start alone

public:
    // Starts waiting for `signal`; `taken` is the flag its listeners share, EBUSY while it is
    // set. An error when no thread is to be had or the mask cannot be set, the signal as it was.
    static Result<std::unique_ptr<SignalWait>> start(int signal, std::atomic<bool>& taken,
                                                     std::function<void()> onSignal);
    // Stops waiting; the signal stays blocked, so one arriving late does nothing.
    ~SignalWait();
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;
    SignalWait(Key, int signal, std::atomic<bool>& taken, std::function<void()> onSignal)
        : m_signal(signal), m_taken(taken), m_onSignal(std::move(onSignal)) {}

private:
    void wait();

    int m_signal;
    std::atomic<bool>& m_taken;
    std::function<void()> m_onSignal;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

} // namespace quarvel::platform::posix
