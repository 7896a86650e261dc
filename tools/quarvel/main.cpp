// quarvel COMMAND [ARG...]: finds the command and runs it; --help and --version are answered
// here because they belong to no command.
#include "Command.h"
#include "ExitStatus.h"
#include "SignatureFolder.h"
#include "quarvel_build/BuildConfig.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace quarvel::cli;

// What a scan looks at, as the library's fixed scan options decide.
constexpr const char* kWhatAScanReads =
    "Archives are unpacked; other formats (executables, office documents, PDF, mail, web pages)\n"
    "are matched on their raw bytes only, so signatures that need those parsers do not fire.\n";

void printUsage(std::FILE* stream) {
    std::string text = "Usage: quarvel COMMAND [ARG...]\n"
                       "       quarvel COMMAND --help\n\n"
                       "Scans files with libclamav's signature databases.\n";
    text.append(kWhatAScanReads).append("\nCommands:\n");
    const auto commands = allCommands();
    const auto leftOf = [](const Command* command) {
        return "  " + std::string(command->name) + " " + std::string(command->arguments);
    };
    std::size_t width = 0;
    for (const Command* command : commands) {
        width = std::max(width, leftOf(command).size() + 2);
    }
    for (const Command* command : commands) {
        std::string left = leftOf(command);
        left.resize(width, ' ');
        text.append(left).append(command->summary).append("\n");
    }
    text.append("\nOptions:\n"
                "  -h, --help          show this text\n"
                "  -V, --version       show the versions and the signature database folder\n");
    std::fputs(text.c_str(), stream);
}

void printVersion() {
    const std::string folder = signatureFolder();
    std::printf("quarvel %s\nlibclamav %s\nsignature databases: %s\n", QUARVEL_VERSION_TEXT,
                engineVersion().c_str(), folder.empty() ? "(none)" : folder.c_str());
    std::fputs(kWhatAScanReads, stdout);
}

int dispatch(const std::vector<std::string>& args) {
    if (args.empty()) {
        printUsage(stderr);
        return kExitError;
    }
    const std::string& first = args.front();
    if (isHelpOption(first)) {
        printUsage(stdout);
        return kExitClean;
    }
    if (first == "-V" || first == "--version") {
        printVersion();
        return kExitClean;
    }
    if (first == "help") {
        if (args.size() == 1) {
            printUsage(stdout);
            return kExitClean;
        }
        if (const Command* command = findCommand(args[1])) {
            std::fputs(commandUsage(*command).c_str(), stdout);
            return kExitClean;
        }
    }
    const Command* command = findCommand(first);
    if (command == nullptr) {
        std::fprintf(stderr, "quarvel: unknown command '%s'\n\n", first.c_str());
        printUsage(stderr);
        return kExitError;
    }
    const std::span<const std::string> rest(args.begin() + 1, args.end());
    if (!rest.empty() && isHelpOption(rest.front())) {
        std::fputs(commandUsage(*command).c_str(), stdout);
        return kExitClean;
    }
    return command->run(rest);
}

} // namespace

int main(int argc, char** argv) {
    try {
        return dispatch(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarvel: %s\n", error.what());
        return kExitError;
    }
}
