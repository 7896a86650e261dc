// Whether a named lock is held, seen from another thread through the lock itself: a timed-out
// wait of the logger's lock reports 0 as well, so its result cannot tell.
#pragma once

#include "platform/NamedLock.h"

#include <string>
#include <thread>

namespace log_test {

inline bool held_elsewhere(const std::string& name) {
    bool taken = false;
    std::thread([&] {
        quarvel::platform::NamedLock probe(name);
        taken = probe.lock(0).has_value();
        if (taken) {
            static_cast<void>(probe.unlock());
        }
    }).join();
    return !taken;
}

} // namespace log_test
