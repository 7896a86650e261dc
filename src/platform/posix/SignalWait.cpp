#include "platform/posix/SignalWait.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <system_error>

namespace quarvel::platform::posix {
namespace {

sigset_t setOf(int signal) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    return set;
}

} // namespace

Result<std::unique_ptr<SignalWait>> SignalWait::start(int signal, std::atomic<bool>& taken,
                                                      std::function<void()> onSignal) {
    if (taken.exchange(true)) {
        return failure(EBUSY, "sigwait");
    }
    const sigset_t set = setOf(signal);
    sigset_t before;
    if (const int error = pthread_sigmask(SIG_BLOCK, &set, &before); error != 0) {
        taken = false;
        return failure(error, "pthread_sigmask");
    }
    // The new thread starts with every signal blocked; this thread keeps its own mask after.
    sigset_t all;
    sigset_t kept;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &kept);
    auto waiter = std::make_unique<SignalWait>(Key{}, signal, taken, std::move(onSignal));
    try {
        waiter->m_thread = std::thread([raw = waiter.get()] { raw->wait(); });
    } catch (const std::system_error& error) { // no thread to be had: the signal as it was
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        taken = false;
        return failure(error.code().value(), "std::thread");
    }
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    return waiter;
}

void SignalWait::wait() {
    const sigset_t set = setOf(m_signal);
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) {
            continue;
        }
        if (m_quit) {
            return;
        }
        m_onSignal();
    }
}

SignalWait::~SignalWait() {
    if (!m_thread.joinable()) {
        return; // never started: the flag is not this waiter's
    }
    m_quit = true;
    pthread_kill(m_thread.native_handle(), m_signal); // wakes the sigwait
    m_thread.join();
    m_taken = false;
}

} // namespace quarvel::platform::posix
