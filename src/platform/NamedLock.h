// A lock shared by name, recursive for its owner thread: inside the process on POSIX; on Windows
// the system's named mutex, which other processes of the session share.
//
// Every NamedLock opened with the same name refers to one lock; an empty name gives a lock of its
// own. The owner may lock again without waiting and must unlock as often as it locked. When the
// owner thread ends while holding the lock, the lock is abandoned: the next locker takes it over
// and is told so. The lock lives while any NamedLock refers to it or a thread owns it.
#pragma once

#include "platform/Result.h"

#include <memory>
#include <string>
#include <string_view>

namespace quarvel::platform {

class NamedLock {
public:
    // Creates the lock of this name, or joins it when it exists already.
    explicit NamedLock(std::string_view name);
    ~NamedLock();

    NamedLock(NamedLock&&) noexcept;
    NamedLock& operator=(NamedLock&&) noexcept;
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Waits at most timeoutMs milliseconds for ownership; a negative time-out waits without
    // limit, 0 only tries. Done when the caller owns the lock; *abandoned (when given) then says
    // whether the previous owner thread ended without unlocking. ETIMEDOUT when the time ran out,
    // EBADF for a moved-from NamedLock.
    Result<void> lock(int timeoutMs, bool* abandoned = nullptr);

    // Gives up one level of ownership. EPERM when the caller is not the owner.
    Result<void> unlock();

    const std::string& name() const noexcept { return m_name; }

    // Whether the constructor found a lock of this name already open.
    bool joinedExisting() const noexcept { return m_joined; }

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::string m_name;
    bool m_joined = false;
};

} // namespace quarvel::platform
