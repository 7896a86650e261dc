#include "platform/InterruptListener.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <stdexcept>
#include <thread>

namespace quarvel::platform {
namespace {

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

InterruptListener::InterruptListener(std::function<void()> onInterrupt) {
    if (startedIgnoringInterrupts()) {
        return; // keeps ignoring them: nothing listens
    }
    const sigset_t set = interruptSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) {
        throw std::runtime_error("cannot block SIGINT");
    }
    auto state = std::make_unique<State>();
    state->onInterrupt = std::move(onInterrupt);
    state->thread = std::thread([raw = state.get()] { raw->listen(); });
    m_state = std::move(state);
}

InterruptListener::~InterruptListener() {
    if (!m_state) {
        return;
    }
    m_state->quit = true;
    // Wakes the thread's sigwait; SIGINT stays blocked, so one arriving late does nothing.
    pthread_kill(m_state->thread.native_handle(), SIGINT);
    m_state->thread.join();
}

} // namespace quarvel::platform
