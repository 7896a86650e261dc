/*
 * Shows a message with an OK button through the narrow or the wide system call, and returns that
 * call's result, 0 when no box could be shown.
 */
#include "platform/MessageBox.h"

#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

UINT styleOf(MessageIcon icon) {
    return MB_OK | MB_SETFOREGROUND | (icon == MessageIcon::error ? MB_ICONERROR : MB_ICONINFORMATION);
}

} // namespace

int showMessageBox(std::string_view caption, std::string_view text, MessageIcon icon) {
    // A view need not end in a null, which the system call needs, so both are copied; the
    // temporaries live until it returns.
    return ::MessageBoxA(nullptr, std::string(text).c_str(), std::string(caption).c_str(), styleOf(icon));
}

int showMessageBox(std::wstring_view caption, std::wstring_view text, MessageIcon icon) {
    return ::MessageBoxW(nullptr, std::wstring(text).c_str(), std::wstring(caption).c_str(), styleOf(icon));
}

} // namespace quarvel::platform
