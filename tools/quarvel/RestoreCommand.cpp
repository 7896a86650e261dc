// quarvel restore [--force] PATH: puts a quarantined file back where it came from.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "QuarantinePaths.h"
#include "QuarantineReasons.h"
#include "QuarantinedCopy.h"
#include "RecordedEntry.h"
#include "StoreRefusal.h"
#include "StoreWait.h"
#include "quarvel/Quarvel.h"

#include <cerrno>
#include <filesystem>

namespace quarvel::cli {
namespace {

constexpr Option kForce{"--force", "",
                        "replace a file that stands at PATH now (without it the command refuses)"};
constexpr Option kOptions[] = {kForce};

constexpr std::string_view kDescription =
    "PATH is the path the file had, as quarvel list shows it (native, or in drive form where no\n"
    "drive maps it now), in drive form (the letter in either case), or the same file as a native\n"
    "path. Missing folders are created.\n";

constexpr std::string_view kNotes = "Exit status: 0 restored, 2 otherwise.\n";

int runRestore(const Arguments& args) {
    Console& console = Console::instance();
    const std::string& typed = args.operands().front();
    auto path = libraryPath(typed);
    if (!path) {
        console.err("quarvel restore: " + typed + ": not on any drive (see QUARVEL_DRIVES)");
        return kExitError;
    }
    waitForStore((*path)[0], "restore");
    try {
        // What is quarantined decides first: after a restore nothing is, whatever stands there.
        // A copy recorded under another text of the same file (another letter case, the native
        // path a listing shows) is restored by the text it was recorded under.
        if (!quarantinedCopy(*path)) {
            const auto entry = recordedEntry(*path);
            if (!entry) {
                const auto refused = storeRefusal((*path)[0]);
                console.err("quarvel restore: " + typed + ": " +
                            (refused ? "not restored: " + *refused : restoreFailure(*path, ENOENT)));
                return kExitError;
            }
            path = entry->path;
        }
        std::error_code error;
        const auto standing = std::filesystem::symlink_status(nativeOf(*path), error);
        if (std::filesystem::is_directory(standing)) {
            console.err("quarvel restore: " + typed + ": " + restoreFailure(*path, EISDIR));
            return kExitError;
        }
        if (!args.has(kForce) && std::filesystem::exists(standing)) {
            console.err("quarvel restore: " + typed + ": a file stands at " + typed +
                        "; --force replaces it");
            return kExitError;
        }
        errno = 0;
        if (!Quarvel::unisolateFile(*path)) {
            console.err("quarvel restore: " + typed + ": " + restoreFailure(*path, errno));
            return kExitError;
        }
        if (errno != 0) {
            console.out(typed + ": " + recordNotRemoved(errno));
            return kExitError;
        }
    } catch (const std::exception& failure) {
        console.err("quarvel restore: " + typed + ": " + folderNotCreated(*path, failure));
        return kExitError;
    }
    console.out(typed + ": restored");
    return kExitClean;
}

const CommandRegistration kRestore{{.name = "restore",
                                    .summary = "Put a quarantined file back where it came from",
                                    .options = kOptions,
                                    .operand = "PATH",
                                    .minOperands = 1,
                                    .maxOperands = 1,
                                    .description = kDescription,
                                    .notes = kNotes,
                                    .usesDrives = true,
                                    .run = &runRestore}};

} // namespace
} // namespace quarvel::cli
