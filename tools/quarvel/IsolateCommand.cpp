// quarvel isolate PATH... [--info TEXT] [--delete]: stores a scrambled copy of each file in the
// quarantine of its drive.
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "QuarantinePaths.h"
#include "QuarantineReasons.h"
#include "quarvel/Quarvel.h"

#include <cerrno>
#include <optional>
#include <vector>

namespace quarvel::cli {
namespace {

constexpr std::string_view kHelp =
    "PATH is a file, native (/home/me/x) or in drive form (C:\\Users\\me\\x). The copy goes to the\n"
    "quarantine folder .KVXISOLateDrive at the root of the file's drive, created when missing.\n"
    "A native path is recorded in drive form through QUARVEL_DRIVES (Z is / unless mapped).\n\n"
    "Options:\n"
    "  --info TEXT   the text recorded with the file (for example the name of what was found)\n"
    "  --delete      delete the file once its copy and its record are safely written\n"
    "  --            what follows is a path even when it starts with '-'\n\n"
    "Exit status: 0 every file quarantined (and with --delete deleted), 2 otherwise.\n";

struct Options {
    std::string info;
    bool deleteSource = false;
    std::vector<std::string> paths;
};

std::optional<Options> parse(std::span<const std::string> args) {
    Options options;
    bool pathsOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (pathsOnly || arg.empty() || arg.front() != '-') {
            options.paths.push_back(arg);
        } else if (arg == "--") {
            pathsOnly = true;
        } else if (arg == "--delete") {
            options.deleteSource = true;
        } else if (arg == "--info" && i + 1 < args.size()) {
            options.info = args[++i];
        } else if (arg.starts_with("--info=")) {
            options.info = arg.substr(7);
        } else {
            Console::instance().err("quarvel isolate: unknown option '" + arg +
                                    "' (see quarvel isolate --help)");
            return std::nullopt;
        }
    }
    if (options.paths.empty()) {
        Console::instance().err("quarvel isolate: expects at least one PATH (see quarvel isolate --help)");
        return std::nullopt;
    }
    return options;
}

int runIsolate(std::span<const std::string> args) {
    const auto options = parse(args);
    if (!options) {
        return kExitError;
    }
    Console& console = Console::instance();
    int status = kExitClean;
    for (const std::string& typed : options->paths) {
        const auto path = libraryPath(typed);
        if (!path) {
            console.err("quarvel isolate: " + typed + ": not on any drive (see QUARVEL_DRIVES)");
            status = kExitError;
            continue;
        }
        if (!restorable(*path)) {
            console.err("quarvel isolate: " + typed + ": " + notRestorableProblem(*path));
            status = kExitError;
            continue;
        }
        try {
            errno = 0;
            const bool isolated = Quarvel::isolateFile(*path, options->info, options->deleteSource);
            const int error = errno;
            if (!isolated) {
                console.err("quarvel isolate: " + typed + ": " + isolateFailure(*path, error));
                status = kExitError;
            } else if (!options->deleteSource) {
                console.out(typed + ": copied to quarantine");
            } else if (error != 0 || sourceStillThere(*path)) {
                console.out(typed + ": copied to quarantine; the source could not be deleted: " +
                            sourceNotDeleted(error));
                status = kExitError;
            } else {
                console.out(typed + ": moved to quarantine");
            }
        } catch (const std::exception& error) {
            console.err("quarvel isolate: " + typed + ": " + storeProblem(*path, error));
            return kExitError;
        }
    }
    return status;
}

const CommandRegistration kIsolate{{"isolate", "PATH... [--info TEXT] [--delete]",
                                    "Move or copy files into the quarantine of their drive", kHelp,
                                    &runIsolate}};

} // namespace
} // namespace quarvel::cli
