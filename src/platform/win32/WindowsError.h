// The Windows side's error codes, translated to the C library's error numbers at the layer's
// boundary, and the owner of a kernel handle.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <windows.h>

namespace quarvel::platform::win32 {

// The error number that stands for a Windows error code (GetLastError()).
int errnoOf(DWORD code) noexcept;

// The error of the Windows call that just failed: GetLastError() translated, with the step (the
// call's name) and the path it was given.
Error systemFailure(const char* step, std::string_view path = {});

// Closes its handle when it goes, keeping the thread's last error for the caller.
class Handle {
public:
    Handle() noexcept = default;
    explicit Handle(HANDLE handle) noexcept : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(Handle&& other) noexcept : m_handle(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const noexcept { return m_handle; }
    bool valid() const noexcept { return m_handle != nullptr; }
    HANDLE release() noexcept { return std::exchange(m_handle, nullptr); }
    void reset(HANDLE handle = nullptr) noexcept {
        if (m_handle != nullptr) {
            const DWORD saved = ::GetLastError();
            ::CloseHandle(m_handle);
            ::SetLastError(saved);
        }
        m_handle = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }

private:
    HANDLE m_handle = nullptr;
};

// Opens a file or folder for queries only (no read or write access), every sharing mode allowed;
// folders need the backup-semantics flag to be opened at all.
HANDLE openForQuery(const std::string& path, bool followLinks = true);

// A FILETIME as one 64-bit count of 100 ns ticks since 1601.
inline std::int64_t ticksOf(const FILETIME& time) noexcept {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}
inline FILETIME fileTimeOf(std::int64_t ticks) noexcept {
    const auto value = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// A descriptor that stands for a lock the process holds: closing it (Descriptor.h) runs `release`
// once. -1 when none can be had (`release` is then not run).
int descriptorReleasing(std::function<void()> release);

// 100 ns ticks since 1601 and nanoseconds since 1970, both ways.
std::int64_t nanosecondsOfTicks(std::int64_t ticks) noexcept;
std::int64_t ticksOfNanoseconds(std::int64_t nanoseconds) noexcept;

} // namespace quarvel::platform::win32
