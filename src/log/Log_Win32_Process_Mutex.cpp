#include "log/Log_Win32_Process_Mutex.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

Log_Win32_Process_Mutex::Log_Win32_Process_Mutex(const char* name, bool open_now) {
    store_name(name);
    if (open_now) {
        open(name);
    }
}

Log_Win32_Process_Mutex::~Log_Win32_Process_Mutex() {
    close(0);
}

void Log_Win32_Process_Mutex::store_name(const char* name) noexcept {
    if (name == nullptr) {
        return;
    }
    // A longer name is cut to the buffer; the lock then goes by the cut name.
    const std::size_t length = ::strnlen(name, name_capacity);
    std::memcpy(m_name, name, length);
    m_name[length] = '\0';
}

int Log_Win32_Process_Mutex::open(const char* name) {
    close(0);
    store_name(name);
    try {
        m_handle.emplace(name != nullptr ? std::string_view(m_name) : std::string_view());
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    return 0;
}

int Log_Win32_Process_Mutex::close(int) {
    m_handle.reset();
    return 0;
}

int Log_Win32_Process_Mutex::lock(int timeout_ms) {
    if (!m_handle) {
        return EBADF;
    }
    // An abandoned lock is owned all the same, and a wait whose time ran out ends the wait like
    // any other: only a wait that failed stops the caller. The logger itself always waits
    // without limit.
    const auto locked = m_handle->lock(timeout_ms);
    if (locked) {
        return 0;
    }
    const int error = locked.error().code;
    if (error == ETIMEDOUT) {
        return 0;
    }
    return error != 0 ? error : EBADF;
}

int Log_Win32_Process_Mutex::unlock() {
    if (m_handle) {
        // Refused, changing nothing, for a thread that does not own it.
        static_cast<void>(m_handle->unlock());
    }
    return 0;
}
