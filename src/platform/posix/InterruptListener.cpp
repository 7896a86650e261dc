#include "platform/InterruptListener.h"

#include "platform/posix/SignalWait.h"

#include <atomic>
#include <csignal>

namespace quarvel::platform {
namespace {

std::atomic<bool> g_listening{false};

// True when the program was started with SIGINT ignored, as a shell starts a background job so
// that the Ctrl-C meant for the foreground passes it by.
bool startedIgnoringInterrupts() {
    struct sigaction current {};
    return ::sigaction(SIGINT, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_IGN;
}

} // namespace

struct InterruptListener::State {
    std::unique_ptr<posix::SignalWait> wait;
};

InterruptListener::InterruptListener(std::unique_ptr<State> state) noexcept : m_state(std::move(state)) {}
InterruptListener::InterruptListener(InterruptListener&& other) noexcept = default;

Result<InterruptListener> InterruptListener::start(std::function<void()> onInterrupt) {
    if (startedIgnoringInterrupts()) {
        return InterruptListener(nullptr); // keeps ignoring them: nothing listens
    }
    auto wait = posix::SignalWait::start(SIGINT, g_listening, std::move(onInterrupt));
    if (!wait) {
        return std::move(wait).error();
    }
    return InterruptListener(std::make_unique<State>(State{std::move(*wait)}));
}

InterruptListener::~InterruptListener() = default;

} // namespace quarvel::platform
