/*
 * Runs a callback for each SIGTERM through a SignalWait, whose thread is joined when the listener
 * holding it is destroyed.
 */
#include "platform/TerminationListener.h"

#include "platform/posix/SignalWait.h"

#include <atomic>
#include <csignal>

namespace quarvel::platform {
namespace {

// One flag for the whole process, so a second start gets EBUSY while a listener lives.
std::atomic<bool> g_listening{false};

} // namespace

struct TerminationListener::State {
    std::unique_ptr<posix::SignalWait> wait;
};

TerminationListener::TerminationListener(std::unique_ptr<State> state) noexcept : m_state(std::move(state)) {}
TerminationListener::TerminationListener(TerminationListener&& other) noexcept = default;

Result<TerminationListener> TerminationListener::start(std::function<void()> onRequest) {
    auto wait = posix::SignalWait::start(SIGTERM, g_listening, std::move(onRequest));
    if (!wait) {
        return std::move(wait).error();
    }
    return TerminationListener(std::make_unique<State>(State{std::move(*wait)}));
}

// Defined here because deleting State needs its complete type.
TerminationListener::~TerminationListener() = default;

} // namespace quarvel::platform
