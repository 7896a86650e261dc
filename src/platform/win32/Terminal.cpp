// The C runtime's descriptors 1 and 2, written with _write (text mode: a line ends in CR LF, as
// the runtime's streams write it); a terminal is a console.
#include "platform/Terminal.h"

#include <algorithm>
#include <io.h>
#include <windows.h>

namespace quarvel::platform {
namespace {

int descriptorOf(StandardStream stream) {
    return stream == StandardStream::output ? 1 : 2;
}

HANDLE consoleOf(StandardStream stream) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptorOf(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

} // namespace

// A character device that is no console (NUL, a serial port) is no terminal, though _isatty says so.
bool isTerminal(StandardStream stream) {
    const HANDLE console = consoleOf(stream);
    DWORD mode = 0;
    if (console == nullptr || !::GetConsoleMode(console, &mode)) {
        return false;
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::optional<int> terminalColumns(StandardStream stream) {
    const HANDLE console = consoleOf(stream);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console == nullptr || !::GetConsoleScreenBufferInfo(console, &info)) {
        return std::nullopt;
    }
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? std::optional<int>(columns) : std::nullopt;
}

void writeUnbuffered(StandardStream stream, std::string_view text) {
    const int fd = descriptorOf(stream);
    while (!text.empty()) {
        constexpr std::size_t kMost = 1U << 30;
        const int written = ::_write(fd, text.data(), static_cast<unsigned>(std::min(text.size(), kMost)));
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace quarvel::platform
