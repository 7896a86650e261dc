#include "Console.h"

#include "platform/Terminal.h"

namespace quarvel::cli {
namespace {

using platform::StandardStream;
using platform::writeUnbuffered;

constexpr std::string_view kEraseLine = "\r\x1b[K";

} // namespace

Console& Console::instance() {
    static Console console;
    return console;
}

Console::Console()
    : m_errTerminal(platform::isTerminal(StandardStream::error)),
      m_outTerminal(platform::isTerminal(StandardStream::output)) {}

int Console::columns() const {
    return platform::terminalColumns(StandardStream::error).value_or(80);
}

void Console::out(std::string_view line) {
    write(StandardStream::output, line);
}

void Console::err(std::string_view line) {
    write(StandardStream::error, line);
}

// Unbuffered writes: one system call per line keeps lines of different threads whole and
// leaves nothing behind in a buffer when the process is ended at once.
void Console::write(StandardStream stream, std::string_view line) {
    std::string text(line);
    text.push_back('\n');
    const std::lock_guard lock(m_mutex);
    // A line to a file or pipe leaves the status line on the terminal alone.
    if (m_status.empty() || (stream == StandardStream::output && !m_outTerminal)) {
        writeUnbuffered(stream, text);
        return;
    }
    eraseStatusLocked();
    writeUnbuffered(stream, text);
    writeUnbuffered(StandardStream::error, m_status);
}

void Console::status(std::string_view text) {
    if (!m_errTerminal) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    std::string line(kEraseLine);
    line.append(text);
    writeUnbuffered(StandardStream::error, line);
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
    writeUnbuffered(StandardStream::error, kEraseLine);
}

} // namespace quarvel::cli
