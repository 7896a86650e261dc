// Interrupts from the keyboard (Ctrl-C) as ordinary events: no work happens where the system
// delivers them; a thread of the listener's own runs the callback once for each.
//
// POSIX: SIGINT is blocked in the starting thread, which the threads it starts afterwards
// inherit, and taken by the listener's thread with sigwait; so start the listener before any
// other thread starts. A process started with SIGINT ignored (a shell's background job) keeps
// ignoring it: then nothing listens. Windows: a console control handler takes Ctrl-C and hands it
// to the thread (Ctrl-Break and closing the console keep their usual effect); a process started
// with Ctrl-C disabled never gets one. One listener at a time.
#pragma once

#include "platform/Result.h"

#include <functional>
#include <memory>
#include <optional>

namespace quarvel::platform {

class InterruptListener {
public:
    // Starts listening; onInterrupt must not throw. An error when the interrupt cannot be taken
    // over: EBUSY while another listener lives, EAGAIN when no thread is to be had, or the
    // system's reason. A process that ignores interrupts gets a listener that is not listening().
    static Result<InterruptListener> start(std::function<void()> onInterrupt);
    // Stops listening; an interrupt arriving later does not end the process (POSIX keeps it
    // blocked, so the next listener takes it; Windows takes it and drops it).
    ~InterruptListener();
    InterruptListener(InterruptListener&& other) noexcept;
    InterruptListener& operator=(InterruptListener&&) = delete;
    InterruptListener(const InterruptListener&) = delete;
    InterruptListener& operator=(const InterruptListener&) = delete;

    bool listening() const { return m_state != nullptr; }

private:
    struct State;
    explicit InterruptListener(std::unique_ptr<State> state) noexcept;

    std::unique_ptr<State> m_state;
};

} // namespace quarvel::platform
