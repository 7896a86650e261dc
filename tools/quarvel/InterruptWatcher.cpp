#include "InterruptWatcher.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

namespace quarvel::cli {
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

InterruptWatcher::InterruptWatcher(std::function<void(int)> onInterrupt)
    : m_onInterrupt(std::move(onInterrupt)) {
    if (startedIgnoringInterrupts()) {
        return; // keeps ignoring them: no watcher
    }
    const sigset_t set = interruptSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) {
        throw std::runtime_error("cannot block SIGINT");
    }
    m_thread = std::thread([this] { watch(); });
}

InterruptWatcher::~InterruptWatcher() {
    if (!m_thread.joinable()) {
        return;
    }
    m_quit = true;
    // Wakes the watcher's sigwait; SIGINT stays blocked, so one arriving late does nothing.
    pthread_kill(m_thread.native_handle(), SIGINT);
    m_thread.join();
}

void InterruptWatcher::watch() {
    const sigset_t set = interruptSet();
    int count = 0;
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) {
            continue;
        }
        if (m_quit) {
            return;
        }
        try {
            m_onInterrupt(++count);
        } catch (...) {
            exitNow(2);
        }
    }
}

void InterruptWatcher::note(std::string_view line) {
    // A line of its own even when a progress bar or a half-written line is showing.
    std::string text = "\n";
    text.append(line).push_back('\n');
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

void InterruptWatcher::exitNow(int status) {
    note("quarvel: interrupted");
    std::_Exit(status);
}

} // namespace quarvel::cli
