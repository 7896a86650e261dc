// printf-style formatting of a message into the bounds of one log line.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Formats into `buffer` (capacity characters, terminator included) and returns the length kept:
// a longer result is cut to capacity - 1 characters. A format the C library rejects keeps what was
// formatted before the fault.
std::size_t log_format(char* buffer, std::size_t capacity, const char* format, std::va_list args);

// The same into `small` (capacity characters) when the text fits, else into `large`, at most
// log_line_capacity - 1 characters; gives the text.
const char* log_format(char* small, std::size_t capacity, std::string& large, const char* format,
                       std::va_list args);

// The same for wide formats (%ls for wide strings), at most log_line_capacity - 1 characters.
std::wstring log_format_w(const wchar_t* format, std::va_list args);
