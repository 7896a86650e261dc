// quarvel isolate PATH... [--info TEXT] [--delete]: stores a scrambled copy of each file in the
// quarantine of its drive.
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "QuarantinePaths.h"
#include "quarvel/Quarvel.h"

#include <filesystem>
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
    "Exit status: 0 every file quarantined, 2 otherwise.\n";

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

// Why the library could not quarantine the file, as far as the command can tell.
std::string reasonFor(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(nativeOf(path), error);
    if (!std::filesystem::exists(status)) {
        return "No such file";
    }
    if (std::filesystem::is_directory(status)) {
        return "Is a folder";
    }
    if (!std::filesystem::is_regular_file(status)) {
        return "Is not a regular file (a pipe or a device)";
    }
    if (path.substr(0, path.find_last_of("\\/")).find(".KVXISOLateDrive") != std::string::npos) {
        return "Is inside a quarantine folder";
    }
    return "the copy or its record could not be written (a full disk, an unreadable file, or a quarantine "
           "index that cannot be read)";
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
            if (Quarvel::isolateFile(*path, options->info, options->deleteSource)) {
                console.out(typed + ": " +
                            (options->deleteSource ? "moved to quarantine" : "copied to quarantine"));
            } else {
                console.err("quarvel isolate: " + typed + ": " + reasonFor(*path));
                status = kExitError;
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
