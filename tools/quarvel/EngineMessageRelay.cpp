/*
 * Passes the engine's errors and warnings to standard error, holding them back until release is
 * called. The callback and the relay share one State, whose mutex guards the held lines, the seen
 * lines and the switch between the two modes.
 */
#include "EngineMessageRelay.h"

#include "Console.h"
#include "VisibleText.h"
#include "quarvel/Quarvel.h"

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::cli {

struct EngineMessageRelay::State {
    std::mutex mutex;
    bool holding = true;
    std::vector<std::string> held;
    std::set<std::string> seen; // every text is written once

    void take(int level, const std::string& text) {
        if (level != 2 && level != 4) {
            return; // the verbose notes stay in the log
        }
        const std::string line = std::string("quarvel: ") +
                                 (level == 2 ? "libclamav error: " : "libclamav warning: ") + visible(text);
        const std::lock_guard lock(mutex);
        // Lines still held are in the set too, so a repeat after release is not written again. The
        // prefix is part of the key: the same text as error and as warning gives two lines.
        if (!seen.insert(line).second) {
            return;
        }
        if (holding) {
            held.push_back(line);
        } else {
            Console::instance().err(line);
        }
    }
};

EngineMessageRelay::EngineMessageRelay() : m_state(std::make_shared<State>()) {
    Quarvel::setEngineMessageCallback(
        [state = m_state](int level, std::string text) { state->take(level, text); });
}

EngineMessageRelay::~EngineMessageRelay() {
    Quarvel::setEngineMessageCallback({});
}

void EngineMessageRelay::release() {
    // Keeping the lock while writing makes new messages wait, so none gets ahead of the held ones
    // or is added to the list after it was emptied.
    const std::lock_guard lock(m_state->mutex);
    for (const std::string& line : std::exchange(m_state->held, {})) {
        Console::instance().err(line);
    }
    m_state->holding = false;
}

} // namespace quarvel::cli
