// The process's standard output and error, shared by every thread that reports.
//
// Result lines go to standard output, notes to standard error, each written whole and flushed
// at once, so nothing is lost when the process ends early. A status line (the progress bar)
// lives on the last line of standard error while that is a terminal: it is cleared before any
// other line reaches the terminal and drawn again after it.
#pragma once

#include "platform/Terminal.h"

#include <mutex>
#include <string>
#include <string_view>

namespace quarvel::cli {

class Console {
public:
    static Console& instance();

    // True when standard error is a terminal: a status line shows there.
    bool showsStatus() const { return m_errTerminal; }
    // Columns of the terminal on standard error; 80 when unknown.
    int columns() const;

    void out(std::string_view line); // a line on standard output
    void err(std::string_view line); // a line on standard error

    // Replaces the status line; nothing happens when standard error is not a terminal.
    void status(std::string_view text);
    void clearStatus();

private:
    Console();
    void write(platform::StandardStream stream, std::string_view line);
    void eraseStatusLocked();

    const bool m_errTerminal;
    const bool m_outTerminal;
    std::mutex m_mutex;
    std::string m_status; // what the status line shows now
};

} // namespace quarvel::cli
