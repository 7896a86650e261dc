// The logger's lock: a system lock shared by name, recursive for its owner thread.
#pragma once

#include "log/Log_Mutex.h"
#include "platform/NamedLock.h"

#include <cstddef>
#include <optional>

class Log_Win32_Process_Mutex final : public Log_Mutex {
public:
    // At most this many characters of a name are kept; a longer name is cut to them.
    static constexpr std::size_t name_capacity = 251;

    // Stores a non-null name; with open_now, opens the lock of that name at once.
    explicit Log_Win32_Process_Mutex(const char* name = nullptr, bool open_now = false);
    ~Log_Win32_Process_Mutex();

    Log_Win32_Process_Mutex(const Log_Win32_Process_Mutex&) = delete;
    Log_Win32_Process_Mutex& operator=(const Log_Win32_Process_Mutex&) = delete;

    // Closes the lock held, stores a non-null name and creates or joins the lock of the stored
    // name (empty: an unnamed lock). 0, or the system error code.
    int open(const char* name) override;
    // Drops the lock; 0.
    int close(int ignored) override;
    // Waits for ownership, timeout_ms < 0 without limit; EBADF when closed, otherwise 0. 0 also
    // when the previous owner thread ended without unlocking (the lock is then owned), and when
    // the time ran out: the caller goes on as it would with the lock, unserialised, and the
    // unlock that matches gives nothing up, since the thread owns nothing.
    int lock(int timeout_ms) override;
    // Gives up one level of ownership; 0.
    int unlock() override;
    const char* name() const override { return m_name; }

private:
    void store_name(const char* name) noexcept;

    std::optional<quarvel::platform::NamedLock> m_handle;
    char m_name[name_capacity + 1] = {};
};
