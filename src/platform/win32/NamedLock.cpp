// Named locks are the system's mutexes: recursive for their owner thread, abandoned when it ends
// holding one (WAIT_ABANDONED), with timed waits.
#include "platform/NamedLock.h"

#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <windows.h>

namespace quarvel::platform {

struct NamedLock::State {
    win32::Handle mutex;
};

NamedLock::NamedLock(std::string_view name) : m_name(name) {
    auto state = std::make_shared<State>();
    // The name as the system takes it: in the session's namespace, at most MAX_PATH characters.
    state->mutex.reset(::CreateMutexA(nullptr, FALSE, m_name.empty() ? nullptr : m_name.c_str()));
    m_joined = !m_name.empty() && ::GetLastError() == ERROR_ALREADY_EXISTS;
    if (state->mutex.valid()) {
        m_state = std::move(state);
    } else {
        win32::setLastSystemError();
    }
}

NamedLock::~NamedLock() = default;
NamedLock::NamedLock(NamedLock&&) noexcept = default;
NamedLock& NamedLock::operator=(NamedLock&&) noexcept = default;

Result<void> NamedLock::lock(int timeoutMs, bool* abandoned) {
    if (abandoned != nullptr) {
        *abandoned = false;
    }
    if (!m_state) {
        return failure(EBADF, "WaitForSingleObject", m_name);
    }
    const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    switch (::WaitForSingleObject(m_state->mutex.get(), wait)) {
    case WAIT_OBJECT_0:
        return {};
    case WAIT_ABANDONED:
        if (abandoned != nullptr) {
            *abandoned = true;
        }
        return {};
    case WAIT_TIMEOUT:
        return failure(ETIMEDOUT, "WaitForSingleObject", m_name);
    default:
        return win32::systemFailure("WaitForSingleObject", m_name);
    }
}

Result<void> NamedLock::unlock() {
    if (!m_state) {
        return failure(EBADF, "ReleaseMutex", m_name);
    }
    if (!::ReleaseMutex(m_state->mutex.get())) {
        return win32::systemFailure("ReleaseMutex", m_name);
    }
    return {};
}

} // namespace quarvel::platform
