// The commands of the command-line host. Each command lives in its own file and registers
// itself with a static CommandRegistration, so the dispatcher in main.cpp knows none by name:
//
//   const CommandRegistration kStatus{{"status", "CODE", "Print the text for a status code",
//                                      kStatusHelp, &runStatus}};
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::cli {

struct Command {
    std::string_view name;
    std::string_view arguments; // for the usage line: "PATH..."
    std::string_view summary;   // one line for the command list
    std::string_view help;      // the text of `quarvel NAME --help`, after the usage line
    // Gets the arguments after the command name; returns the exit status.
    int (*run)(std::span<const std::string> args);
};

// Every registered command, sorted by name.
std::vector<const Command*> allCommands();
const Command* findCommand(std::string_view name);

// Registers a command when the program starts.
struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

// "Usage: quarvel NAME ARGUMENTS" and the command's help text.
std::string commandUsage(const Command& command);

// True for -h and --help.
bool isHelpOption(std::string_view arg);

} // namespace quarvel::cli
