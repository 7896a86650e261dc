/*
 * Sorts the words after a command name into options and operands, checking the options against
 * that command's table. parse goes through them once from left to right and checks the operand
 * count at the end; bad usage ends it with one usageError line and no result. Values are stored
 * through give, and the lookups read them back after known has confirmed that the option belongs
 * to the command. The result keeps a pointer to the command, which must outlive it.
 */
#include "Arguments.h"

#include "Console.h"
#include "HabitHints.h"
#include "NearestName.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace quarvel::cli {
namespace {

bool isHelp(std::string_view arg) {
    return arg == "-h" || arg == "--help";
}

// Testing for "-" first guarantees that arg[1] exists. Only that character is checked for a digit,
// so -1 and -1x are operands while -x and -- are not.
bool isOperand(std::string_view arg) {
    return arg.empty() || arg.front() != '-' || arg == "-" ||
           std::isdigit(static_cast<unsigned char>(arg[1])) != 0;
}

// The pointer leads into the command's own option table; null means the name is not in it.
const Option* findOption(const Command& command, std::string_view name) {
    const auto found = std::ranges::find(command.options, name, &Option::name);
    return found == command.options.end() ? nullptr : &*found;
}

// Whether the argument after an option that takes a value is another option rather than the
// value: then the value is missing (a value that looks so is given as --name=VALUE).
bool isAnotherOption(const Command& command, std::string_view next) {
    if (next == "--" || isHelp(next)) {
        return true;
    }
    // Only the part before '=' is looked up, so with --force in the table both --force and
    // --force=x count as options. A word that is not in the table, such as --- or --other, is
    // taken as the value.
    return next.starts_with("--") && findOption(command, next.substr(0, next.find('='))) != nullptr;
}

std::string unknownOption(const Command& command, std::string_view name) {
    // --help is in no command's table, so it is added here to be suggested for a misspelling as
    // well.
    std::vector<std::string_view> names{"--help"};
    for (const Option& option : command.options) {
        names.push_back(option.name);
    }
    std::string text = "unknown option '" + std::string(name) + "'";
    if (const auto hint = habitHint(command.name, name)) {
        text += "; " + *hint;
    } else if (const auto meant = nearestName(name, names)) {
        text += "; did you mean " + std::string(*meant) + "?";
    }
    return text;
}

std::string countWord(std::size_t count) {
    return count == 1 ? "one" : std::to_string(count);
}

// Call this only with a count outside the range: whatever is not too few is taken as too many.
// With a range of 0 to 1 and two given, the text is "expects at most one DRIVE".
std::string countProblem(const Command& command, std::size_t given) {
    const std::string operand(command.operand);
    if (command.minOperands == command.maxOperands) {
        return "expects " + countWord(command.minOperands) + " " + operand;
    }
    if (given < command.minOperands) {
        return "expects at least " + countWord(command.minOperands) + " " + operand;
    }
    return "expects at most " + countWord(command.maxOperands) + " " + operand;
}

} // namespace

void usageError(const Command& command, const std::string& text) {
    const std::string name(command.name);
    Console::instance().err("quarvel " + name + ": " + text + " (see quarvel " + name + " --help)");
}

std::string_view Arguments::known(const Option& option) const {
    if (findOption(*m_command, option.name) == nullptr) {
        throw std::logic_error("quarvel " + std::string(m_command->name) + " has no option " +
                               std::string(option.name));
    }
    return option.name;
}

std::optional<std::string> Arguments::value(const Option& option) const {
    const auto found = m_given.find(known(option));
    if (found == m_given.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<std::string> Arguments::values(const Option& option) const {
    const auto found = m_values.find(known(option));
    return found == m_values.end() ? std::vector<std::string>{} : found->second;
}

void Arguments::give(const std::string& name, std::string value) {
    // The copy has to come before the move below, which leaves value unspecified. A repeated
    // option overwrites its entry here but adds to the list there.
    m_given[name] = value;
    m_values[name].push_back(std::move(value));
}

std::optional<Arguments> Arguments::parse(const Command& command, std::span<const std::string> args) {
    Arguments parsed(command);
    bool operandsOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (operandsOnly || isOperand(arg)) {
            parsed.m_operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        if (isHelp(arg)) {
            parsed.m_help = true;
            return parsed; // whatever else is there, the help is what was asked for
        }
        const auto equals = arg.find('=');
        // Without an '=' the position is npos, and substr then returns the whole argument.
        const std::string name = arg.substr(0, equals);
        // Arguments with a single dash are not looked up and end as unknown options.
        const Option* option = arg.starts_with("--") ? findOption(command, name) : nullptr;
        if (option == nullptr) {
            usageError(command, unknownOption(command, name));
            return std::nullopt;
        }
        if (option->value.empty()) {
            if (equals != std::string::npos) {
                usageError(command, name + " takes no value");
                return std::nullopt;
            }
            // The empty entry is what makes has() true for a flag. m_values gets nothing, so
            // values() stays empty for it.
            parsed.m_given[name].clear();
        } else if (equals != std::string::npos) {
            // --name= is accepted and gives an empty value.
            parsed.give(name, arg.substr(equals + 1));
        } else if (i + 1 < args.size() && !isAnotherOption(command, args[i + 1])) {
            // Advancing i consumes the value, so the loop does not read it again as an operand.
            parsed.give(name, args[++i]);
        } else {
            usageError(command, name + " needs a " + std::string(option->value));
            return std::nullopt;
        }
    }
    // A request for help has returned already, so it is not held to the operand count.
    const std::size_t count = parsed.m_operands.size();
    if (count < command.minOperands || count > command.maxOperands) {
        usageError(command, countProblem(command, count));
        return std::nullopt;
    }
    return parsed;
}

} // namespace quarvel::cli
