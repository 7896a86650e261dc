// quarvel scan [--json] PATH...: scans files and folders (folders with everything under them)
// and reports as clamscan does.
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "InterruptWatcher.h"
#include "JsonReport.h"
#include "ProgressBar.h"
#include "QuarantineMover.h"
#include "ScanSession.h"
#include "SignatureFolder.h"
#include "TextReport.h"
#include "WorkerDrain.h"
#include "quarvel/Quarvel.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace quarvel::cli {
namespace {

constexpr std::string_view kHelp =
    "PATH is a file or a folder, native (/home/me/x) or in drive form (C:\\Users\\me\\x).\n"
    "Folders are scanned with every file under them, links followed.\n\n"
    "Options:\n"
    "  --json     one JSON object per line: one per file, clean ones too, then the summary\n"
    "  --move     move every detection into the quarantine of its drive, with the signature name\n"
    "             as its text (see quarvel list and quarvel restore)\n"
    "  --         what follows is a path even when it starts with '-'\n\n"
    "Output: \"PATH: NAME FOUND\" per detection, \"PATH: TEXT ERROR\" per file that could not\n"
    "be scanned, then a summary. On a terminal a progress bar shows on standard error.\n"
    "Ctrl-C stops a folder scan after the file under way and prints the summary; a second\n"
    "Ctrl-C ends the program at once.\n\n"
    "Exit status: 0 nothing found, 1 something found, 2 an error or a stopped scan.\n";

struct ScanOptions {
    bool json = false;
    bool move = false;
    std::vector<std::string> paths;
};

std::optional<ScanOptions> parseOptions(std::span<const std::string> args) {
    ScanOptions options;
    bool pathsOnly = false;
    for (const std::string& arg : args) {
        if (pathsOnly || arg.empty() || arg.front() != '-' || arg == "-") {
            options.paths.push_back(arg);
        } else if (arg == "--") {
            pathsOnly = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--move") {
            options.move = true;
        } else {
            Console::instance().err("quarvel scan: unknown option '" + arg + "' (see quarvel scan --help)");
            return std::nullopt;
        }
    }
    if (options.paths.empty()) {
        Console::instance().err("quarvel scan: expects at least one PATH (see quarvel scan --help)");
        return std::nullopt;
    }
    return options;
}

void reportLoadFailure() {
    const std::string folder = signatureFolder();
    const std::string problem = signatureFolderProblem(folder);
    Console& console = Console::instance();
    console.err("quarvel: cannot load the signature databases from " + (folder.empty() ? "(none)" : folder) +
                ": " + (problem.empty() ? "loading or compiling them failed" : problem));
    console.err("quarvel: databases are read from that folder only; put them there (freshclam downloads "
                "them) and try again");
}

int runScan(std::span<const std::string> args) {
    const auto options = parseOptions(args);
    if (!options) {
        return kExitError;
    }
    const auto started = std::chrono::steady_clock::now();

    std::vector<std::unique_ptr<ScanObserver>> observers;
    if (options->json) {
        observers.push_back(std::make_unique<JsonReport>());
    } else {
        observers.push_back(std::make_unique<TextReport>());
    }
    if (options->move) {
        observers.push_back(std::make_unique<QuarantineMover>());
    }
    if (Console::instance().interactive()) {
        observers.push_back(std::make_unique<ProgressBar>());
    }
    ScanSession session;
    for (const auto& observer : observers) {
        session.addObserver(*observer);
    }

    // Before init: the library's threads must inherit the blocked interrupt.
    const InterruptWatcher interrupts([&session](int count) {
        if (count == 1 && session.running()) {
            InterruptWatcher::note("quarvel: stopping after the file under way; Ctrl-C again quits at once");
            session.stop();
        } else {
            InterruptWatcher::exitNow(kExitError); // nothing scanned yet, or asked twice
        }
    });

    const WorkerDrain workers;
    if (!Quarvel::init()) {
        reportLoadFailure();
        return kExitError;
    }
    ScanTotals totals = session.run(options->paths);
    totals.elapsed = std::chrono::steady_clock::now() - started;
    session.finish(totals);
    Quarvel::uninit();
    workers.wait();
    return exitStatusOf(totals);
}

const CommandRegistration kScan{
    {"scan", "[--json] PATH...", "Scan files and folders, folders recursively", kHelp, &runScan}};

} // namespace
} // namespace quarvel::cli
