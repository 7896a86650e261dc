// The system's file calls that take a path, for a native path text: each is the wide call given
// widePath's form (SystemPath.h), so a path reaches files past MAX_PATH, and answers as the call
// does (GetLastError() tells why it failed). A text that cannot be converted fails as a name
// the system refuses (ERROR_INVALID_NAME, ERROR_FILENAME_EXCED_RANGE for a full form too long).
#pragma once

#include "platform/win32/SystemPath.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform::win32 {

namespace detail {

// The wide form of `path`, or nullptr with the thread's last error set.
template <class Call> auto withWidePath(const std::string& path, Call&& call) {
    const auto wide = widePath(path);
    if (!wide) {
        ::SetLastError(wide.error().code == ENAMETOOLONG ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME);
        return call(nullptr);
    }
    return call(wide->c_str());
}

} // namespace detail

inline DWORD getFileAttributes(const std::string& path) {
    return detail::withWidePath(path, [](const wchar_t* wide) {
        return wide == nullptr ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide);
    });
}

inline BOOL getFileAttributesEx(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return detail::withWidePath(path, [&](const wchar_t* wide) {
        return wide == nullptr ? FALSE : ::GetFileAttributesExW(wide, GetFileExInfoStandard, &data);
    });
}

inline BOOL setFileAttributes(const std::string& path, DWORD attributes) {
    return detail::withWidePath(path, [&](const wchar_t* wide) {
        return wide == nullptr ? FALSE : ::SetFileAttributesW(wide, attributes);
    });
}

inline HANDLE createFile(const std::string& path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                         DWORD disposition, DWORD flags) {
    return detail::withWidePath(path, [&](const wchar_t* wide) {
        return wide == nullptr ? INVALID_HANDLE_VALUE
                               : ::CreateFileW(wide, access, share, security, disposition, flags, nullptr);
    });
}

inline BOOL deleteFile(const std::string& path) {
    return detail::withWidePath(
        path, [](const wchar_t* wide) { return wide == nullptr ? FALSE : ::DeleteFileW(wide); });
}

inline BOOL createDirectory(const std::string& path, SECURITY_ATTRIBUTES* security) {
    return detail::withWidePath(path, [&](const wchar_t* wide) {
        return wide == nullptr ? FALSE : ::CreateDirectoryW(wide, security);
    });
}

inline BOOL removeDirectory(const std::string& path) {
    return detail::withWidePath(
        path, [](const wchar_t* wide) { return wide == nullptr ? FALSE : ::RemoveDirectoryW(wide); });
}

inline BOOL moveFileEx(const std::string& from, const std::string& to, DWORD flags) {
    return detail::withWidePath(from, [&](const wchar_t* wideFrom) {
        return detail::withWidePath(to, [&](const wchar_t* wideTo) {
            return wideFrom == nullptr || wideTo == nullptr ? FALSE : ::MoveFileExW(wideFrom, wideTo, flags);
        });
    });
}

inline BOOL copyFile(const std::string& from, const std::string& to, BOOL failIfExists) {
    return detail::withWidePath(from, [&](const wchar_t* wideFrom) {
        return detail::withWidePath(to, [&](const wchar_t* wideTo) {
            return wideFrom == nullptr || wideTo == nullptr ? FALSE
                                                            : ::CopyFileW(wideFrom, wideTo, failIfExists);
        });
    });
}

} // namespace quarvel::platform::win32
