// The text this system's file calls take for a path text: what toNativePath gives (EINVAL or
// ENOENT for a text holding NUL, a network name or a device's name), and ENOENT for an empty text,
// which names no file.
#pragma once

#include "platform/Drives.h"
#include "platform/Result.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <windows.h>

namespace quarvel::platform::win32 {

inline Result<std::string> systemPath(std::string_view text) {
    auto native = toNativePath(text);
    if (native && native->empty()) {
        return failure(ENOENT, "toNativePath", text);
    }
    return native;
}

// Paths at least this long (in characters) are given in the long form: CreateDirectory stops 12
// short of MAX_PATH (room for a short name), the other calls at MAX_PATH.
inline constexpr std::size_t kLongFormFrom = MAX_PATH - 12;

// A text in the ANSI code page's characters, converted as the narrow calls convert it.
inline Result<std::wstring> wideText(std::string_view text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) {
        return failure(EINVAL, "MultiByteToWideChar", text);
    }
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// A text the system gave back, in the ANSI code page's characters, as the narrow calls give it.
inline Result<std::string> narrowText(std::wstring_view wide) {
    if (wide.empty()) {
        return std::string();
    }
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (size <= 0) {
        return failure(EILSEQ, "WideCharToMultiByte");
    }
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), size, nullptr,
                          nullptr);
    return narrow;
}

// A path the system gave back for one widePath gave it, without the long form's prefix that
// widePath may have added (\\?\C:\... is C:\..., \\?\UNC\server\... is \\server\...).
inline Result<std::string> narrowPath(std::wstring_view wide) {
    if (wide.starts_with(L"\\\\?\\UNC\\")) {
        return narrowText(L"\\\\" + std::wstring(wide.substr(8)));
    }
    if (wide.starts_with(L"\\\\?\\")) {
        wide.remove_prefix(4);
    }
    return narrowText(wide);
}

// The full path the system makes of a wide path: the current folder's for a relative one, "."
// and ".." taken as text, '/' as '\\'.
inline Result<std::wstring> fullWidePath(const std::wstring& wide, std::string_view path) {
    std::wstring full(wide.size() + MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return failure(EINVAL, "GetFullPathNameW", path);
        }
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.assign(length, L'\0');
    }
    return failure(ENAMETOOLONG, "GetFullPathNameW", path);
}

// The form of a native path that the wide calls take, also past MAX_PATH (where the narrow calls
// stop): the text in the ANSI code page's characters, and a path whose full form does not fit
// given that full form in the long form (\\?\C:\..., \\?\UNC\server\...). The system reads a long
// form as it stands, so the full form is made first: "." and "..", '/' and a relative part mean
// what they mean in the short form. A path that fits is given as it stands, and a long form
// (a folder's resolvedPath) too.
inline Result<std::wstring> widePath(std::string_view path) {
    auto wide = wideText(path);
    if (!wide || wide->empty() || wide->starts_with(L"\\\\?\\")) {
        return wide;
    }
    const bool whole = wide->size() >= 3 && (*wide)[1] == L':' && (*wide)[2] == L'\\' &&
                       wide->find(L'/') == std::wstring::npos;
    if (wide->size() < kLongFormFrom && whole) {
        return wide;
    }
    auto full = fullWidePath(*wide, path);
    if (!full || full->size() < kLongFormFrom) {
        return full ? std::move(wide) : std::move(full);
    }
    if (full->starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + full->substr(2);
    }
    return L"\\\\?\\" + *full;
}

} // namespace quarvel::platform::win32
