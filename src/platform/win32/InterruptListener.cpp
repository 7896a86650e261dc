// Ctrl-C through a console control handler. The system runs the handler on a thread of its own
// for each event; the handler only counts the event on a semaphore, which the listener's thread
// waits for. The semaphore lives as long as the process, so a handler still running while a
// listener goes never signals a closed handle. The handler stays once the first listener has put
// it in place: a Ctrl-C while no listener lives is taken and dropped, as the POSIX side keeps it
// blocked, rather than ending the process.
#include "platform/InterruptListener.h"

#include "platform/win32/WindowsError.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <system_error>
#include <thread>
#include <windows.h>

namespace quarvel::platform {
namespace {

std::atomic<bool> g_listening{false};

HANDLE interruptEvents() {
    static const win32::Handle events(::CreateSemaphoreA(nullptr, 0, LONG_MAX, nullptr));
    return events.get();
}

std::atomic<bool> g_handlerInPlace{false};

BOOL WINAPI takeInterrupt(DWORD event) {
    if (event != CTRL_C_EVENT) {
        return FALSE; // the next handler's, in the end the system's
    }
    if (g_listening) {
        ::ReleaseSemaphore(interruptEvents(), 1, nullptr);
    }
    return TRUE;
}

} // namespace

struct InterruptListener::State {
    std::function<void()> onInterrupt;
    std::atomic<bool> quit{false};
    std::thread thread;

    void listen() {
        for (;;) {
            if (::WaitForSingleObject(interruptEvents(), INFINITE) != WAIT_OBJECT_0) {
                return;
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
    if (interruptEvents() == nullptr) {
        return failure(ENOMEM, "CreateEventA"); // made once, on the first start
    }
    if (g_listening.exchange(true)) {
        return failure(EBUSY, "SetConsoleCtrlHandler");
    }
    if (!g_handlerInPlace) {
        if (!::SetConsoleCtrlHandler(takeInterrupt, TRUE)) {
            g_listening = false;
            return win32::systemFailure("SetConsoleCtrlHandler");
        }
        g_handlerInPlace = true;
    }
    auto state = std::make_unique<State>();
    state->onInterrupt = std::move(onInterrupt);
    try {
        state->thread = std::thread([raw = state.get()] { raw->listen(); });
    } catch (const std::system_error& error) { // no thread to be had: no one listens
        g_listening = false;
        return failure(error.code().value(), "std::thread");
    }
    return InterruptListener(std::move(state));
}

InterruptListener::~InterruptListener() {
    if (!m_state) {
        return;
    }
    g_listening = false;
    m_state->quit = true;
    ::ReleaseSemaphore(interruptEvents(), 1, nullptr);
    m_state->thread.join();
}

} // namespace quarvel::platform
