#include "log/Log_Format.h"

#include "log/Log_Line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

std::size_t log_format(char* buffer, std::size_t capacity, const char* format, std::va_list args) {
    if (capacity == 0) {
        return 0;
    }
    buffer[0] = '\0';
    const int n = std::vsnprintf(buffer, capacity, format, args);
    if (n < 0) {
        buffer[capacity - 1] = '\0';
        return std::strlen(buffer);
    }
    return std::min(static_cast<std::size_t>(n), capacity - 1);
}

const char* log_format(char* small, std::size_t capacity, std::string& large, const char* format,
                       std::va_list args) {
    // A longer text is formatted again into a buffer of its length, up to a whole line's, and a
    // format the C library rejects into a whole line's, so that it keeps what the buffer form
    // keeps.
    std::va_list retry;
    va_copy(retry, args);
    const int n = capacity == 0 ? -1 : std::vsnprintf(small, capacity, format, args);
    if (n >= 0 && static_cast<std::size_t>(n) < capacity) {
        va_end(retry);
        return small;
    }
    large.assign(n >= 0 ? std::min(static_cast<std::size_t>(n) + 1, log_line_capacity) : log_line_capacity,
                 '\0');
    large.resize(log_format(large.data(), large.size(), format, retry));
    va_end(retry);
    return large.c_str();
}

std::wstring log_format_w(const wchar_t* format, std::va_list args) {
    // Most messages fit a small buffer. A cut text is reported as a failure by one C library and
    // by the full length by another, so only a count below the buffer's size means it fit; else
    // a zeroed line-sized buffer is tried, its last character kept as the terminator, and the
    // filled part measured.
    wchar_t small[1024];
    std::va_list retry;
    va_copy(retry, args);
    const int n = std::vswprintf(small, std::size(small), format, args);
    if (n >= 0 && static_cast<std::size_t>(n) < std::size(small)) {
        va_end(retry);
        return std::wstring(small, static_cast<std::size_t>(n));
    }
    std::wstring text(log_line_capacity, L'\0');
    const int m = std::vswprintf(text.data(), text.size(), format, retry);
    va_end(retry);
    text.back() = L'\0';
    text.resize(m >= 0 && static_cast<std::size_t>(m) < text.size() ? static_cast<std::size_t>(m)
                                                                    : std::wcslen(text.c_str()));
    return text;
}
