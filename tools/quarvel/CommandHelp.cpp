/*
 * Builds the usage lines and help texts from the option tables and returns them as strings.
 * optionUsage and operands give the pieces, usageLine joins them, and commandHelp and programHelp
 * combine usage lines with aligned option lists. The rows for help and version are constants here
 * and are added to the lists by hand. namesOf takes the same rows apart for the name lists, so the
 * names stay in step with the help.
 */
#include "CommandHelp.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace quarvel::cli {
namespace {

// The options every command takes, and those of quarvel itself.
constexpr std::string_view kHelpRow = "-h, --help";
constexpr std::string_view kVersionRow = "-V, --version";

// "-h, --help" -> {"-h", "--help"}
std::vector<std::string> namesOf(std::string_view row) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < row.size();) {
        // min turns npos into the end of the row, for the last name. In "-h, --help" the comma is
        // at 2, so -h is taken and at becomes 4; --help then runs to 10, and at becomes 12, which
        // ends the loop.
        const std::size_t end = std::min(row.find(", ", at), row.size());
        names.emplace_back(row.substr(at, end - at));
        at = end + 2;
    }
    return names;
}

// One line of an option list: what is typed, and what it does.
using HelpRow = std::pair<std::string, std::string_view>;

// Rows with their texts in one column; a text's later lines are indented under its first.
std::string optionList(const std::vector<HelpRow>& rows) {
    std::size_t width = 0;
    for (const auto& [left, help] : rows) {
        width = std::max(width, left.size());
    }
    // Two spaces before the left side and three after the longest one: if that is "-h, --help", 10
    // characters, the texts start after 15.
    const std::string indent(2 + width + 3, ' ');
    std::string text = "Options:\n";
    for (const auto& [left, help] : rows) {
        std::string line = "  " + left;
        // This only pads and cannot cut, since the indent is 3 wider than the longest left side
        // with its two spaces.
        line.resize(indent.size(), ' ');
        for (const char c : help) {
            line.push_back(c);
            if (c == '\n') {
                line.append(indent);
            }
        }
        text.append(line).append("\n");
    }
    return text;
}

// Square brackets mean that none is needed, dots that several are allowed: PATH with a minimum of
// 0 and no upper limit gives [PATH...], with both limits at 1 just PATH.
std::string operands(const Command& command) {
    const std::string name(command.operand);
    if (command.maxOperands == 0) {
        return "";
    }
    std::string text = command.maxOperands > 1 ? name + "..." : name;
    return command.minOperands == 0 ? "[" + text + "]" : text;
}

std::string optionUsage(const Option& option) {
    std::string text(option.name);
    if (!option.value.empty()) {
        text.append(" ").append(option.value);
    }
    return text;
}

} // namespace

std::string usageLine(const Command& command) {
    std::string text = "quarvel " + std::string(command.name);
    for (const Option& option : command.options) {
        text.append(" [").append(optionUsage(option)).append("]");
    }
    if (command.maxOperands > 0) {
        text.append(" [--] ").append(operands(command));
    }
    return text;
}

std::string commandHelp(const Command& command) {
    std::string text = "Usage: " + usageLine(command) + "\n\n";
    text.append(command.summary).append(".\n");
    // The description is added as it stands, so it has to end with its own newline for an empty
    // line to appear before the options.
    if (!command.description.empty()) {
        text.append("\n").append(command.description);
    }
    std::vector<HelpRow> rows;
    for (const Option& option : command.options) {
        rows.emplace_back(optionUsage(option), option.help);
    }
    rows.emplace_back(kHelpRow, "show this text");
    // A HelpRow only views its help text, so this string needs a name and must live until
    // optionList has read the rows.
    const std::string ends =
        "what follows is a " + std::string(command.operand) + " even when it starts with '-'";
    if (command.maxOperands > 0) {
        rows.emplace_back("--", ends);
    }
    text.append("\n").append(optionList(rows));
    if (!command.notes.empty()) {
        text.append("\n").append(command.notes);
    }
    return text;
}

std::string programHelp() {
    std::string text = "Usage: quarvel COMMAND [ARG...]\n"
                       "       quarvel COMMAND --help\n\n"
                       "Scans files with libclamav's signature databases.\n";
    text.append(kWhatAScanReads).append("\nCommands:\n");
    for (const Command* command : allCommands()) {
        // Drops the 8 characters of "quarvel " that usageLine puts first.
        text.append("  ").append(usageLine(*command).substr(8)).append("\n");
        text.append("      ").append(command->summary).append("\n");
    }
    text.append("\n").append(
        optionList({{std::string(kHelpRow), "show this text"},
                    {std::string(kVersionRow), "show the versions and the signature database folder"}}));
    return text;
}

std::vector<std::string> optionNames(const Command& command) {
    std::vector<std::string> names;
    for (const Option& option : command.options) {
        names.emplace_back(option.name);
    }
    std::ranges::copy(namesOf(kHelpRow), std::back_inserter(names));
    return names;
}

std::vector<std::string> programOptionNames() {
    std::vector<std::string> names = namesOf(kHelpRow);
    std::ranges::copy(namesOf(kVersionRow), std::back_inserter(names));
    return names;
}

} // namespace quarvel::cli
