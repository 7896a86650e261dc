// Interrupts from the keyboard (Ctrl-C) as ordinary events: no work happens where the system
// delivers them; a thread of the listener's own runs the callback once for each.
//
// POSIX: SIGINT is blocked in the constructing thread, which the threads it starts afterwards
// inherit, and taken by the listener's thread with sigwait; so construct the listener before any
// other thread starts. A process started with SIGINT ignored (a shell's background job) keeps
// ignoring it: then nothing listens. Windows: a console control handler takes Ctrl-C and hands it
// to the thread (Ctrl-Break and closing the console keep their usual effect); a process started
// with Ctrl-C disabled never gets one. One listener at a time.
#pragma once

#include <functional>
#include <memory>

namespace quarvel::platform {

class InterruptListener {
public:
    // onInterrupt must not throw. Throws std::runtime_error when the interrupt cannot be taken over.
    explicit InterruptListener(std::function<void()> onInterrupt);
    // Stops listening; an interrupt arriving later does nothing.
    ~InterruptListener();
    InterruptListener(const InterruptListener&) = delete;
    InterruptListener& operator=(const InterruptListener&) = delete;

    bool listening() const { return m_state != nullptr; }

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace quarvel::platform
