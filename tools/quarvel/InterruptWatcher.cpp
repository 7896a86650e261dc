/*
 * Counts interrupts on the listener's thread and hands the number to the owner's callback, with a
 * way to print and to exit that needs no lock.
 */
#include "InterruptWatcher.h"

#include "platform/Terminal.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace quarvel::cli {
namespace {

platform::InterruptListener listenerOrRaise(std::function<void()> onInterrupt) {
    auto started = platform::InterruptListener::start(std::move(onInterrupt));
    // The constructor has no other way to report failure, so the listener's error code becomes an
    // exception.
    if (!started) {
        throw std::system_error(started.error().code, std::generic_category(), "cannot take over Ctrl-C");
    }
    return std::move(*started);
}

} // namespace

InterruptWatcher::InterruptWatcher(std::function<void(int)> onInterrupt)
    : m_onInterrupt(std::move(onInterrupt)), m_listener(listenerOrRaise([this] { interrupted(); })) {}

void InterruptWatcher::interrupted() {
    try {
        m_onInterrupt(++m_count);
    } catch (...) {
        // An exception from the callback ends the process here instead of travelling back into the
        // listener's thread.
        exitNow(2);
    }
}

void InterruptWatcher::note(std::string_view line) {
    // A line of its own even when a progress bar or a half-written line is showing.
    std::string text = "\n";
    text.append(line).push_back('\n');
    platform::writeUnbuffered(platform::StandardStream::error, text);
}

void InterruptWatcher::exitNow(int status) {
    note("quarvel: interrupted");
    // _Exit runs no destructors or atexit handlers, which could wait for other threads.
    std::_Exit(status);
}

} // namespace quarvel::cli
