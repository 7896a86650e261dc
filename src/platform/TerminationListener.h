// The system's request that the program end (SIGTERM, as a service manager or kill sends it) as
// an ordinary event: a thread of the listener's own runs the callback once for each.
//
// POSIX: SIGTERM is blocked in the starting thread, which the threads it starts afterwards
// inherit, and taken by the listener's thread with sigwait (which takes no other signal); so
// start the listener before any other thread starts, an InterruptListener's included. Windows has no such
// request for a console program: the listener there is not listening(). One listener at a time.
#pragma once

#include "platform/Result.h"

#include <functional>
#include <memory>

namespace quarvel::platform {

class TerminationListener {
public:
    // Starts listening; onRequest must not throw. An error when the request cannot be taken over:
    // EBUSY while another listener lives, EAGAIN when no thread is to be had, or the system's
    // reason.
    static Result<TerminationListener> start(std::function<void()> onRequest);
    // Stops listening; the system's default (ending the program) does not come back.
    ~TerminationListener();
    TerminationListener(TerminationListener&& other) noexcept;
    TerminationListener& operator=(TerminationListener&&) = delete;
    TerminationListener(const TerminationListener&) = delete;
    TerminationListener& operator=(const TerminationListener&) = delete;

    bool listening() const { return m_state != nullptr; }

private:
    struct State;
    explicit TerminationListener(std::unique_ptr<State> state) noexcept;

    std::unique_ptr<State> m_state;
};

} // namespace quarvel::platform
