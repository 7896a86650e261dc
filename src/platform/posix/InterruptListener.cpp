#include "platform/InterruptListener.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace quarvel::platform {
namespace {

std::atomic<bool> g_listening{false};

sigset_t interruptSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

// True when the program was started with SIGINT ignored, as a shell starts a background job so
// that the Ctrl-C meant for the foreground passes it by.
bool startedIgnoringInterrupts() {
    struct sigaction current {};
    return ::sigaction(SIGINT, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_IGN;
}

} // namespace

struct InterruptListener::State {
    std::function<void()> onInterrupt;
    std::atomic<bool> quit{false};
    std::thread thread;

    void listen() {
        const sigset_t set = interruptSet();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) {
                continue;
            }
            if (quit) {
                return;
            }
            onInterrupt();
        }
    }
};

InterruptListener::InterruptListener(std::unique_ptr<State> state) noexcept : m_state(std::move(state)) {}
InterruptListener::InterruptListener(InterruptListener&& other) noexcept = default;

Result<InterruptListener> InterruptListener::start(std::function<void()> onInterrupt) {
    if (startedIgnoringInterrupts()) {
        return InterruptListener(nullptr); // keeps ignoring them: nothing listens
    }
    if (g_listening.exchange(true)) {
        return failure(EBUSY, "sigwait");
    }
    const sigset_t set = interruptSet();
    sigset_t before;
    if (const int error = pthread_sigmask(SIG_BLOCK, &set, &before); error != 0) {
        g_listening = false;
        return failure(error, "pthread_sigmask");
    }
    auto state = std::make_unique<State>();
    state->onInterrupt = std::move(onInterrupt);
    try {
        state->thread = std::thread([raw = state.get()] { raw->listen(); });
    } catch (const std::system_error& error) { // no thread to be had: SIGINT as it was
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        g_listening = false;
        return failure(error.code().value(), "std::thread");
    }
    return InterruptListener(std::move(state));
}

InterruptListener::~InterruptListener() {
    if (!m_state) {
        return;
    }
    m_state->quit = true;
    // Wakes the thread's sigwait; SIGINT stays blocked, so one arriving late does nothing.
    pthread_kill(m_state->thread.native_handle(), SIGINT);
    m_state->thread.join();
    g_listening = false;
}

} // namespace quarvel::platform
