#include "Console.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quarvel::cli {
namespace {

// Writes all of a text; a descriptor that fails (a closed pipe) loses the rest.
void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

constexpr std::string_view kEraseLine = "\r\x1b[K";

} // namespace

Console& Console::instance() {
    static Console console;
    return console;
}

Console::Console()
    : m_errTerminal(::isatty(STDERR_FILENO) == 1), m_outTerminal(::isatty(STDOUT_FILENO) == 1) {}

int Console::columns() const {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

void Console::out(std::string_view line) {
    write(STDOUT_FILENO, line);
}

void Console::err(std::string_view line) {
    write(STDERR_FILENO, line);
}

// Unbuffered writes: one system call per line keeps lines of different threads whole and
// leaves nothing behind in a buffer when the process is ended at once.
void Console::write(int fd, std::string_view line) {
    std::string text(line);
    text.push_back('\n');
    const std::lock_guard lock(m_mutex);
    // A line to a file or pipe leaves the status line on the terminal alone.
    if (m_status.empty() || (fd == STDOUT_FILENO && !m_outTerminal)) {
        writeAll(fd, text);
        return;
    }
    eraseStatusLocked();
    writeAll(fd, text);
    writeAll(STDERR_FILENO, m_status);
}

void Console::status(std::string_view text) {
    if (!m_errTerminal) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    std::string line(kEraseLine);
    line.append(text);
    writeAll(STDERR_FILENO, line);
    m_status = text;
}

void Console::clearStatus() {
    const std::lock_guard lock(m_mutex);
    if (!m_status.empty()) {
        eraseStatusLocked();
        m_status.clear();
    }
}

void Console::eraseStatusLocked() {
    writeAll(STDERR_FILENO, kEraseLine);
}

} // namespace quarvel::cli
