// libclamav's own messages (why a database did not load, a warning about a file) as the command's
// own warnings on standard error, each text once. Those of the load are held until the command
// has said what it has to say about the load, so its clear message comes first; later ones are
// written as they come.
#pragma once

#include <memory>

namespace quarvel::cli {

class EngineMessageRelay {
public:
    // Takes the library's messages, holding them; before init.
    EngineMessageRelay();
    // Lets them go: the library's log keeps them.
    ~EngineMessageRelay();
    EngineMessageRelay(const EngineMessageRelay&) = delete;
    EngineMessageRelay& operator=(const EngineMessageRelay&) = delete;

    // Writes what is held, and from now on every message at once.
    void release();

    struct State;

private:
    std::shared_ptr<State> m_state; // shared with the callback, which may run late on a worker
};

} // namespace quarvel::cli
