#include "platform/TerminationListener.h"

namespace quarvel::platform {

// A console program gets no request to end that it could answer in its own time: nothing listens.
struct TerminationListener::State {};

TerminationListener::TerminationListener(std::unique_ptr<State> state) noexcept : m_state(std::move(state)) {}
TerminationListener::TerminationListener(TerminationListener&& other) noexcept = default;
TerminationListener::~TerminationListener() = default;

Result<TerminationListener> TerminationListener::start(std::function<void()> onRequest) {
    static_cast<void>(onRequest);
    return TerminationListener(nullptr);
}

} // namespace quarvel::platform
