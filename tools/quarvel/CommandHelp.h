// The usage lines and help texts, made from the commands' option tables (Command.h), so that
// what the help lists is what the parser accepts.
#pragma once

#include "Command.h"

#include <string>
#include <vector>

namespace quarvel::cli {

// What a scan looks at, as the library's fixed scan options decide.
inline constexpr const char* kWhatAScanReads =
    "Archives are unpacked; other formats (executables, office documents, PDF, mail, web pages)\n"
    "are matched on their raw bytes only, so signatures that need those parsers do not fire.\n";

// "quarvel isolate [--info TEXT] [--delete] [--force] [--] PATH..."
std::string usageLine(const Command& command);

// The text of `quarvel NAME --help`: usage line, summary, description, options, notes.
std::string commandHelp(const Command& command);

// The text of `quarvel --help`: every command's usage line and summary, and the options of
// quarvel itself.
std::string programHelp();

// The options the help texts list, as typed: a command's own and -h, --help; quarvel's own.
std::vector<std::string> optionNames(const Command& command);
std::vector<std::string> programOptionNames();

} // namespace quarvel::cli
