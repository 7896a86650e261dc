// quarvel_completion TEMPLATE OUTPUT: writes the bash completion, with the commands and options
// of the commands' option tables in place of the template's @QUARVEL_COMMANDS@,
// @QUARVEL_OPTIONS@ and @QUARVEL_VALUES@, and what each command's operands are in place of
// @QUARVEL_OPERANDS@.
#include "Command.h"
#include "CommandHelp.h"

#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using namespace quarvel::cli;

// Builds one element of a bash associative array: watch and FOLDER give [watch]="FOLDER". The
// value is not escaped, so it must hold nothing that bash treats specially inside double quotes.
std::string entry(std::string_view key, const std::string& value) {
    return "        [" + std::string(key) + "]=\"" + value + "\"";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: quarvel_completion TEMPLATE OUTPUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // The iterators read the buffer directly, so reaching the end does not fail the stream, while
    // a template that could not be opened does.
    if (!in) {
        std::fprintf(stderr, "quarvel_completion: cannot read %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> commands;
    // The program's own options go under the key quarvel, beside one entry per command.
    std::vector<std::string> options{entry("quarvel", boost::algorithm::join(programOptionNames(), " "))};
    std::vector<std::string> values;
    std::vector<std::string> operands;
    for (const Command* command : allCommands()) {
        commands.emplace_back(command->name);
        operands.push_back(entry(command->name, std::string(command->operand)));
        options.push_back(entry(command->name, boost::algorithm::join(optionNames(*command), " ")));
        for (const Option& option : command->options) {
            // Only options that take a value get an entry: watch yields the key "watch
            // --exclude-dir" with REGEX, and nothing for --json.
            if (!option.value.empty()) {
                values.push_back(entry(std::string(command->name) + " " + std::string(option.name),
                                       std::string(option.value)));
            }
        }
    }
    // Each call also searches what earlier ones inserted, so no name or value may contain a later
    // placeholder.
    boost::algorithm::replace_all(text, "@QUARVEL_COMMANDS@", boost::algorithm::join(commands, " "));
    boost::algorithm::replace_all(text, "@QUARVEL_OPTIONS@", boost::algorithm::join(options, "\n"));
    boost::algorithm::replace_all(text, "@QUARVEL_VALUES@", boost::algorithm::join(values, "\n"));
    boost::algorithm::replace_all(text, "@QUARVEL_OPERANDS@", boost::algorithm::join(operands, "\n"));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing here brings out write errors while they can still be reported; a file that could
    // not be opened fails this test too.
    if (!out.flush()) {
        std::fprintf(stderr, "quarvel_completion: cannot write %s\n", argv[2]);
        return 2;
    }
    return 0;
}
