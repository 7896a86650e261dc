#include "platform/TerminationListener.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace quarvel::platform {
namespace {

std::atomic<bool> g_listening{false};

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

struct TerminationListener::State {
    std::function<void()> onRequest;
    std::atomic<bool> quit{false};
    std::thread thread;

    void listen() {
        const sigset_t set = terminationSet();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) {
                continue;
            }
            if (quit) {
                return;
            }
            onRequest();
        }
    }
};

TerminationListener::TerminationListener(std::unique_ptr<State> state) noexcept : m_state(std::move(state)) {}
TerminationListener::TerminationListener(TerminationListener&& other) noexcept = default;

Result<TerminationListener> TerminationListener::start(std::function<void()> onRequest) {
    if (g_listening.exchange(true)) {
        return failure(EBUSY, "sigwait");
    }
    const sigset_t set = terminationSet();
    sigset_t before;
    if (const int error = pthread_sigmask(SIG_BLOCK, &set, &before); error != 0) {
        g_listening = false;
        return failure(error, "pthread_sigmask");
    }
    // The listener's thread takes no other signal: one meant for another listener (SIGINT) must
    // not find it open and end the process.
    sigset_t all;
    sigset_t blocked;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &blocked);
    auto state = std::make_unique<State>();
    state->onRequest = std::move(onRequest);
    try {
        state->thread = std::thread([raw = state.get()] { raw->listen(); });
    } catch (const std::system_error& error) { // no thread to be had: SIGTERM as it was
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        g_listening = false;
        return failure(error.code().value(), "std::thread");
    }
    pthread_sigmask(SIG_SETMASK, &blocked, nullptr);
    return TerminationListener(std::move(state));
}

TerminationListener::~TerminationListener() {
    if (!m_state) {
        return;
    }
    m_state->quit = true;
    // Wakes the thread's sigwait; SIGTERM stays blocked, so one arriving late does nothing.
    pthread_kill(m_state->thread.native_handle(), SIGTERM);
    m_state->thread.join();
    g_listening = false;
}

} // namespace quarvel::platform
