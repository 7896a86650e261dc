// The arguments of one command, read by its option table (Command.h). The same rules hold in
// every command:
//   --name=VALUE and --name VALUE both give a value; a flag takes none;
//   -- ends the options: everything after it is an operand;
//   -, and a negative number (-1), are operands;
//   -h and --help ask for the command's help wherever they stand before --.
#pragma once

#include "Command.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarvel::cli {

class Arguments {
public:
    // Reads the arguments after the command name. Bad usage gives nothing, after one line on
    // standard error that says what is wrong.
    static std::optional<Arguments> parse(const Command& command, std::span<const std::string> args);

    bool helpWanted() const { return m_help; }
    // Lookups take the command's own Option constants, so a misspelt name does not compile; an
    // option of another command's table throws std::logic_error instead of reading as absent.
    bool has(const Option& option) const { return m_given.contains(known(option)); }
    // The value of the option's last occurrence.
    std::optional<std::string> value(const Option& option) const;
    // The values of every occurrence, in order (for an option that may be repeated).
    std::vector<std::string> values(const Option& option) const;
    const std::vector<std::string>& operands() const { return m_operands; }

private:
    explicit Arguments(const Command& command) : m_command(&command) {}
    std::string_view known(const Option& option) const;

    const Command* m_command;
    void give(const std::string& name, std::string value);

    std::map<std::string, std::string, std::less<>> m_given; // option name -> its value ("" for a flag)
    std::map<std::string, std::vector<std::string>, std::less<>> m_values; // every value given
    std::vector<std::string> m_operands;
    bool m_help = false;
};

// "quarvel CMD: TEXT (see quarvel CMD --help)" on standard error.
void usageError(const Command& command, const std::string& text);

} // namespace quarvel::cli
