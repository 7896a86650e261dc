// The usage lines and help texts, made from the commands' option tables (Command.h), so that
// what the help lists is what the parser accepts.
#pragma once

#include "Command.h"

#include <string>

namespace quarvel::cli {

// "quarvel isolate [--info TEXT] [--delete] [--force] [--] PATH..."
std::string usageLine(const Command& command);

// The text of `quarvel NAME --help`: usage line, summary, description, options, notes.
std::string commandHelp(const Command& command);

// The text of `quarvel --help`: every command's usage line and summary, and the options of
// quarvel itself.
std::string programHelp();

} // namespace quarvel::cli
