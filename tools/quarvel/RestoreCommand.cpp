// quarvel restore PATH [--force]: puts a quarantined file back where it came from.
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "QuarantinePaths.h"
#include "QuarantineReasons.h"
#include "quarvel/Quarvel.h"

#include <cerrno>
#include <filesystem>

namespace quarvel::cli {
namespace {

constexpr std::string_view kHelp =
    "PATH is the path the file had, written as it was when it was quarantined (quarvel list shows\n"
    "it), or the same file as a native path. Missing folders are created.\n\n"
    "Options:\n"
    "  --force   replace a file that stands at PATH now (without it the command refuses)\n"
    "  --        what follows is a path even when it starts with '-'\n\n"
    "Exit status: 0 restored, 2 otherwise.\n";

int runRestore(std::span<const std::string> args) {
    Console& console = Console::instance();
    bool force = false;
    bool pathsOnly = false;
    std::vector<std::string> paths;
    for (const std::string& arg : args) {
        if (pathsOnly || arg.empty() || arg.front() != '-') {
            paths.push_back(arg);
        } else if (arg == "--") {
            pathsOnly = true;
        } else if (arg == "--force") {
            force = true;
        } else {
            console.err("quarvel restore: unknown option '" + arg + "' (see quarvel restore --help)");
            return kExitError;
        }
    }
    if (paths.size() != 1) {
        console.err("quarvel restore: expects one PATH (see quarvel restore --help)");
        return kExitError;
    }
    const std::string& typed = paths.front();
    const auto path = libraryPath(typed);
    if (!path) {
        console.err("quarvel restore: " + typed + ": not on any drive (see QUARVEL_DRIVES)");
        return kExitError;
    }
    std::error_code error;
    const auto standing = std::filesystem::symlink_status(nativeOf(*path), error);
    if (std::filesystem::is_directory(standing)) {
        console.err("quarvel restore: " + typed + ": " + restoreFailure(*path, EISDIR));
        return kExitError;
    }
    if (!force && std::filesystem::exists(standing)) {
        console.err("quarvel restore: " + typed + ": a file stands at " + typed + "; --force replaces it");
        return kExitError;
    }
    try {
        errno = 0;
        if (!Quarvel::unisolateFile(*path)) {
            console.err("quarvel restore: " + typed + ": " + restoreFailure(*path, errno));
            return kExitError;
        }
    } catch (const std::exception& failure) {
        console.err("quarvel restore: " + typed + ": cannot create its folder: " + failure.what());
        return kExitError;
    }
    console.out(typed + ": restored");
    return kExitClean;
}

const CommandRegistration kRestore{
    {"restore", "PATH [--force]", "Put a quarantined file back where it came from", kHelp, &runRestore}};

} // namespace
} // namespace quarvel::cli
