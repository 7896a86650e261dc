// quarvel scan [--json] [--move] [--no-cache] [--database DIR] [--max-filesize SIZE] [--max-scansize SIZE]
// [--exclude-dir REGEX] [--exclude REGEX]
// PATH...: scans files and folders (folders with everything under them) and reports as clamscan does.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "EngineMessageRelay.h"
#include "ExitStatus.h"
#include "InterruptWatcher.h"
#include "JsonReport.h"
#include "ProgressBar.h"
#include "QuarantineMover.h"
#include "QuarantinePaths.h"
#include "ScanSession.h"
#include "SignatureFolder.h"
#include "SizeLimit.h"
#include "TextReport.h"
#include "VisibleText.h"
#include "WorkerDrain.h"
#include "platform/Environment.h"
#include "quarvel/Quarvel.h"
#include "scan/PathExclusions.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quarvel::cli {
namespace {

constexpr Option kJson{"--json", "",
                       "one JSON object per line: one per file, clean ones too, then the summary"};
constexpr Option kMove{"--move", "",
                       "move every detection into the quarantine of its drive, with the signature name\n"
                       "as its text (see quarvel list and quarvel restore); a copy quarantined earlier\n"
                       "under the same path gives way, and the output says so"};
constexpr Option kDatabase{"--database", "DIR",
                           "load the signature databases from DIR instead of libclamav's default folder\n"
                           "(the same as setting QUARVEL_DATABASE=DIR)"};
constexpr Option kMaxFileSize{
    "--max-filesize", "SIZE",
    "scan files up to SIZE (bytes, or with K, M or G: 150M; 0 for no limit) instead of\n"
    "libclamav's limit (100M); at most 2047M (the same as QUARVEL_MAX_FILESIZE=SIZE)"};
constexpr Option kMaxScanSize{"--max-scansize", "SIZE",
                              "scan up to SIZE of data per file, archives unpacked, instead of libclamav's\n"
                              "limit (400M) (the same as QUARVEL_MAX_SCANSIZE=SIZE)"};
constexpr Option kNoCache{"--no-cache", "",
                          "read every file; by default a folder scan skips the files an earlier folder scan\n"
                          "found clean that have not changed since (same databases, options and limits),\n"
                          "kept in $XDG_CACHE_HOME/quarvel (~/.cache/quarvel)"};
constexpr Option kExcludeDir{"--exclude-dir", "REGEX",
                             "do not walk folders whose path matches REGEX (POSIX extended, as grep -E,\n"
                             "found anywhere in the path: '/node_modules$'); may be given again"};
constexpr Option kExclude{"--exclude", "REGEX",
                          "do not scan files whose path matches REGEX (POSIX extended, found anywhere\n"
                          "in the path: '\\.iso$'); may be given again"};
// Each option defined above must also be listed here, since this array is what the registration at
// the end hands over as .options.
constexpr Option kOptions[] = {kJson,        kMove,        kNoCache,    kDatabase,
                               kMaxFileSize, kMaxScanSize, kExcludeDir, kExclude};

constexpr std::string_view kDescription =
    "PATH is a file or a folder, native (/home/me/x) or in drive form (C:\\Users\\me\\x).\n"
    "Folders are scanned with every file under them, links followed.\n";

// The exit status text follows exitStatusOf. When one run has both a detection and an unreadable
// file the status is 1, not 2; only a detection that --move could not move puts 2 before 1.
constexpr std::string_view kNotes =
    "Output: \"PATH: NAME FOUND\" per detection, \"PATH: TEXT (REASON) ERROR\" per file or\n"
    "folder that could not be opened or scanned, \"PATH: not scanned, larger than LIMIT ...\n"
    "SKIPPED\" per file over the size limit, then a summary. While standard error is a terminal\n"
    "a progress bar shows there. Ctrl-C stops a folder scan after the file under way and prints\n"
    "the summary; a second Ctrl-C ends the program at once.\n\n"
    "Exit status: 0 nothing found, 1 something found, 2 an error, a file not scanned, a stopped\n"
    "scan, or with --move a detection that could not be moved.\n";

// Asks for the signature folder again after init has failed and words the message by what is wrong
// with it. When the folder itself shows no problem, loading or compiling is blamed. The second
// line depends on whether the user named the folder, because the advice differs.
void reportLoadFailure() {
    const std::string folder = signatureFolder();
    const std::string problem = signatureFolderProblem(folder);
    Console& console = Console::instance();
    console.err("quarvel: cannot load the signature databases from " + (folder.empty() ? "(none)" : folder) +
                ": " + (problem.empty() ? "loading or compiling them failed" : problem));
    if (signatureFolderChosen()) {
        console.err("quarvel: that folder is named by --database or QUARVEL_DATABASE; without them the "
                    "databases are read from libclamav's default folder");
    } else {
        console.err("quarvel: databases are read from that folder only; put them there (freshclam "
                    "downloads them) or name another with --database DIR, and try again");
    }
}

// Works in a fixed order: settings the library reads at init, then observers, action and interrupt
// handler, then init, the scan, the summary and uninit. A bad option returns before anything is
// loaded.
int runScan(const Arguments& args) {
    if (const auto folder = args.value(kDatabase)) {
        // An option given with an empty value is present but unusable, so it is refused here
        // instead of being put into the environment.
        if (folder->empty()) {
            Console::instance().err("quarvel scan: --database needs a DIR (see quarvel scan --help)");
            return kExitError;
        }
        static_cast<void>(
            platform::setEnvironment("QUARVEL_DATABASE", folder->c_str())); // read by the library's init
    }
    if (!setSizeLimits(args.value(kMaxFileSize), args.value(kMaxScanSize))) {
        return kExitError;
    }
    // Compiles the patterns of both options at once; on failure the error carries the pattern that
    // did not compile, not the option it came from.
    const auto exclusions = scan::PathExclusions::make(args.values(kExcludeDir), args.values(kExclude));
    if (!exclusions) {
        const std::string& pattern = exclusions.error().path;
        const auto folders = args.values(kExcludeDir);
        // The option is found by looking the pattern up among the --exclude-dir values. A bad '['
        // given only to --exclude is not there, so --exclude is named; given to both,
        // --exclude-dir is named.
        const bool folder = std::ranges::find(folders, pattern) != folders.end();
        Console::instance().err("quarvel scan: " + std::string(folder ? kExcludeDir.name : kExclude.name) +
                                ": '" + visible(pattern) +
                                "' is not a regular expression (POSIX extended, as grep -E)");
        return kExitError;
    }
    // The patterns are used in two places: the library applies them inside folder scans, while
    // session.setFileExclusions below covers files named directly on the command line.
    static_cast<void>(Quarvel::excludeFromFolderScans(args.values(kExcludeDir), args.values(kExclude)));
    const bool json = args.has(kJson);
    const bool move = args.has(kMove);
    // Taken before init, so the elapsed time in the summary includes loading the databases.
    const auto started = std::chrono::steady_clock::now();

    // Declared before the session, and so destroyed after it: the session keeps plain pointers to
    // these objects and does not own them.
    std::vector<std::unique_ptr<ScanObserver>> observers;
    if (json) {
        observers.push_back(std::make_unique<JsonReport>(move));
    } else {
        observers.push_back(std::make_unique<TextReport>());
    }
    // Added after the report, so for each result the report is called first and the progress bar
    // second.
    if (Console::instance().showsStatus()) {
        observers.push_back(std::make_unique<ProgressBar>());
    }
    ScanSession session;
    session.setFileExclusions(std::make_shared<const scan::PathExclusions>(*exclusions));
    for (const auto& observer : observers) {
        session.addObserver(*observer);
    }
    QuarantineMover mover;
    // Without --move the session has no action, and the mover stays idle.
    if (move) {
        session.setAction(mover);
    }

    // Before init: the library's threads must inherit the blocked interrupt.
    const InterruptWatcher interrupts([&session](int count) {
        // session.running() is false until run() starts, so a Ctrl-C while the databases load
        // takes the other branch and quits at once.
        if (count == 1 && session.running()) {
            InterruptWatcher::note("quarvel: stopping after the file under way; Ctrl-C again quits at once");
            session.stop();
        } else {
            InterruptWatcher::exitNow(kExitError); // nothing scanned yet, or asked twice
        }
    });

    const WorkerDrain workers;
    // Must exist before init, so that what libclamav says while loading is held until release().
    // Both outcomes of init release it.
    EngineMessageRelay engineMessages;
    Quarvel::useVerdictCache(!args.has(kNoCache));
    if (!Quarvel::init()) {
        reportLoadFailure();
        engineMessages.release(); // what libclamav said of it, after the command's own words
        return kExitError;
    }
    engineMessages.release();
    // Has to come after init and before run: the session checks results against this limit as they
    // arrive.
    session.setSizeLimit(configuredSizeLimit()); // what the engine just loaded applies
    // Only prints hints. A path that gets one is still passed to run() below and has its own
    // result there.
    for (const std::string& typed : args.operands()) {
        // Its result line keeps the scan's format; the hint comes on a line of its own.
        if (const std::string hint = unquotedPathHint(typed); !hint.empty() && !sourceStillThere(typed)) {
            Console::instance().err("quarvel scan: " + visible(typed) + ": nothing is there" + hint);
        }
    }
    // Blocks until the last path is done or a stop ends the run. The session cannot know the two
    // fields set next, so they are filled in before finish() shows the totals to the observers.
    ScanTotals totals = session.run(args.operands());
    totals.moveAsked = move;
    totals.elapsed = std::chrono::steady_clock::now() - started;
    session.finish(totals);
    // Comes after finish(), when no request is open any more; the wait for the workers follows it.
    Quarvel::uninit();
    workers.wait();
    return exitStatusOf(totals);
}

// runScan relies on .minOperands, as it makes no check of its own: an empty operand list would
// give zero totals and exit status 0.
const CommandRegistration kScan{{.name = "scan",
                                 .summary = "Scan files and folders, folders recursively",
                                 .options = kOptions,
                                 .operand = "PATH",
                                 .minOperands = 1,
                                 .description = kDescription,
                                 .notes = kNotes,
                                 .usesDrives = true,
                                 .run = &runScan}};

} // namespace
} // namespace quarvel::cli
