// The commands of the command-line host. Each command lives in its own file, declares its
// options in one table and registers itself with a static CommandRegistration, so the
// dispatcher in main.cpp knows none by name. The parser, the usage line and the help text all
// come from that table:
//
//   constexpr Option kOptions[] = {{"--json", "", "one JSON object per line"}};
//   const CommandRegistration kList{{.name = "list", .summary = "List ...", .options = kOptions,
//                                    .operand = "DRIVE", .maxOperands = 1, .run = &runList}};
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::cli {

class Arguments;

struct Option {
    std::string_view name;  // "--info"
    std::string_view value; // what it takes, for the help ("TEXT"); empty for a flag
    std::string_view help;  // lines after the first are indented under it
};

inline constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

struct Command {
    std::string_view name{};
    std::string_view summary{}; // one line for the command list
    std::span<const Option> options{};
    std::string_view operand{}; // "PATH", "DRIVE", "CODE"
    std::size_t minOperands = 0;
    std::size_t maxOperands = kAnyNumber;
    std::string_view description{}; // help text before the options
    std::string_view notes{};       // help text after them (output, exit status)
    bool usesDrives = false;        // refuses a malformed QUARVEL_DRIVES before it runs
    // Gets the parsed arguments after the command name; returns the exit status.
    int (*run)(const Arguments& args) = nullptr;
};

// Every registered command, sorted by name.
std::vector<const Command*> allCommands();
const Command* findCommand(std::string_view name);

// Registers a command when the program starts.
struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

} // namespace quarvel::cli
