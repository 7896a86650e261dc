// The process's standard output and error as a command-line host writes them: whole texts with
// no buffer between, and whether a terminal shows them.
#pragma once

#include <optional>
#include <string_view>

namespace quarvel::platform {

enum class StandardStream { output, error };

// True when the stream is a terminal that takes the line-editing sequences a status line needs
// ("\r" and "\x1b[K"). On Windows that is a console, whose processing of them this turns on; a
// console that cannot process them counts as no terminal.
bool isTerminal(StandardStream stream);

// Columns of the terminal behind the stream; nothing when it is no terminal or does not say.
std::optional<int> terminalColumns(StandardStream stream);

// Writes all of the text at once, no line end added, holding no lock: safe on any thread. A
// stream that fails (a closed pipe) loses the rest.
void writeUnbuffered(StandardStream stream, std::string_view text);

} // namespace quarvel::platform
