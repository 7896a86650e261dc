// quarvel COMMAND [ARG...]: finds the command, reads its arguments by its option table and runs
// it; --help and --version are answered here because they belong to no command.
#include "Arguments.h"
#include "Command.h"
#include "CommandHelp.h"
#include "Console.h"
#include "DriveSetting.h"
#include "ExitStatus.h"
#include "HabitHints.h"
#include "NearestName.h"
#include "SignatureFolder.h"
#include "platform/FileStatus.h"
#include "quarvel_build/BuildConfig.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace quarvel::cli;

// A text of whole lines (help texts end in a line break) as the console's lines.
std::string_view lines(std::string_view text) {
    return text.ends_with('\n') ? text.substr(0, text.size() - 1) : text;
}

void printVersion() {
    const std::string folder = signatureFolder();
    Console& console = Console::instance();
    console.out(std::string("quarvel ") + QUARVEL_VERSION_TEXT);
    console.out("libclamav " + engineVersion());
    console.out("signature databases: " + (folder.empty() ? std::string("(none)") : folder));
    console.out(lines(kWhatAScanReads));
}

// "unknown command 'scna'; did you mean 'scan'?", "... '--verison'; did you mean '--version'?",
// and for a clamscan habit or a path what quarvel does instead.
void unknownCommand(const std::string& name) {
    std::vector<std::string_view> names{"--help", "--version", "-h", "-V"};
    for (const Command* command : allCommands()) {
        names.push_back(command->name);
    }
    std::string text = "quarvel: unknown command '" + name + "'";
    if (const auto hint = habitHint("", name)) {
        text += "; " + *hint;
    } else if (const auto meant = nearestName(name, names)) {
        text += "; did you mean '" + std::string(*meant) + "'?";
    } else if (!name.starts_with('-') &&
               quarvel::platform::pathKind(name).value_or(quarvel::platform::PathKind::missing) !=
                   quarvel::platform::PathKind::missing) {
        text += "; to scan it: quarvel scan " + name;
    }
    Console::instance().err(text + " (see quarvel --help)");
}

// "-" reads standard input in many tools; as a PATH here it could only be a file of that name, so
// where none stands it is answered with what to do instead.
bool dashPathRefused(const Command& command, const Arguments& args) {
    if (command.operand != "PATH" || std::ranges::find(args.operands(), "-") == args.operands().end() ||
        quarvel::platform::pathExists("-")) {
        return false;
    }
    usageError(command,
               "'-' is not a path: quarvel reads no files from standard input (a file named - is ./-)");
    return true;
}

int dispatch(const std::vector<std::string>& args) {
    if (args.empty()) {
        Console::instance().err(lines(programHelp()));
        return kExitError;
    }
    const std::string& first = args.front();
    if (first == "-h" || first == "--help" || (first == "help" && args.size() == 1)) {
        Console::instance().out(lines(programHelp()));
        return kExitClean;
    }
    if (first == "-V" || first == "--version") {
        printVersion();
        return kExitClean;
    }
    const bool helpFor = first == "help";
    const std::string& name = helpFor ? args[1] : first;
    const Command* command = findCommand(name);
    if (command == nullptr) {
        unknownCommand(name);
        return kExitError;
    }
    const auto parsed = helpFor ? std::nullopt : Arguments::parse(*command, std::span(args).subspan(1));
    if (helpFor || (parsed && parsed->helpWanted())) {
        Console::instance().out(lines(commandHelp(*command)));
        return kExitClean;
    }
    if (!parsed || dashPathRefused(*command, *parsed)) {
        return kExitError;
    }
    if (command->usesDrives && !driveSettingAccepted()) {
        return kExitError;
    }
    return command->run(*parsed);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        Console::instance().err(std::string("quarvel: ") + error.what());
        return kExitError;
    }
}
