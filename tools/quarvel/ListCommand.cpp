// quarvel list [--json] [DRIVE]: the quarantined files of a drive, or of every drive.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "HomeStoreNote.h"
#include "JsonText.h"
#include "LocalTimeText.h"
#include "OpenReasons.h"
#include "QuarantinePaths.h"
#include "StoreRefusal.h"
#include "StoreReport.h"
#include "StoreWait.h"
#include "VisibleText.h"
#include "platform/Drives.h"
#include "quarvel/Quarvel.h"
#include "util/StoreNames.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <tuple>

namespace quarvel::cli {
namespace {

constexpr Option kJson{
    "--json", "",
    "one JSON object per line per file: drive, time (ms since 1970) and time_text (local),\n"
    "size, path (as recorded, in drive form), native_path (as the file system spells it) and\n"
    "info (with path_hex, native_path_hex and info_hex for texts that are not UTF-8)"};
// A single option, kept as an array because the registration below takes a list.
constexpr Option kOptions[] = {kJson};

constexpr std::string_view kDescription =
    "DRIVE is a letter (C, C:, C:\\) or a native folder on the drive (/srv/c); without it every\n"
    "drive is listed: H (your home folder) and Z (/) unless QUARVEL_DRIVES maps others.\n"
    "Paths are shown as the file system spells them, through the current drive table (the drive\n"
    "form where no drive maps them); restore and purge take them so. Times are local.\n"
    "A listing also tidies the quarantine: a stored copy the index lacks gets its entry back from\n"
    "the copy's own record; one that neither names is deleted only when the index was read whole;\n"
    "records without a stored copy are dropped. Nothing is deleted while the index is missing or\n"
    "cannot be read (quarvel repair rebuilds it); copies without a record are kept and counted.\n";

constexpr std::string_view kNotes =
    "Exit status: 0, or 2 for bad usage, a quarantine that cannot be read (its index or its\n"
    "folder; the listing says which, and --json gives a record of type \"error\"), or a DRIVE\n"
    "whose quarantine folder is refused (another user's, a link, a file).\n";

// Columns as a terminal shows them: UTF-8 sequences take one.
std::size_t columnsOf(const std::string& text) {
    // Counts the bytes that do not continue a UTF-8 sequence, which have the form 10xxxxxx. "é" is
    // C3 A9: C3 counts and A9 does not, giving one column for two bytes.
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padded(const std::string& text, std::size_t width, bool right = false) {
    // The comparison guards the subtraction, which is unsigned and would wrap to a huge fill. Text
    // wider than the column is returned uncut.
    const std::string fill(width > columnsOf(text) ? width - columnsOf(text) : 0, ' ');
    return right ? fill + text : text + fill;
}

void printTable(char drive, const std::vector<MarnIsolateFile>& files) {
    Console& console = Console::instance();
    // The headings are the first row, so they take part in the widths and are padded like the
    // data.
    std::vector<std::array<std::string, 4>> rows{{"TIME", "SIZE", "PATH", "TEXT"}};
    for (const auto& file : files) {
        // Texts go through visible before they are measured, so that the widths fit what is
        // printed and not the raw bytes.
        rows.push_back({localTimeText(file.isolateTime), std::to_string(file.fileSize),
                        visible(listedPath(file.path)), visible(file.info)});
    }
    // Three widths for four columns: the last one has nothing after it to line up, so it is not
    // padded.
    std::array<std::size_t, 3> widths{};
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], columnsOf(row[column]));
        }
    }
    console.out("Drive " + std::string(1, drive) + ": (" + platform::driveRoot(drive).value_or("?") + ")");
    for (const auto& row : rows) {
        // Sizes are set to the right so that their digits line up: with a width of 4, "7" becomes
        // "   7" beside "1200".
        std::string line = "  " + padded(row[0], widths[0]) + "  " + padded(row[1], widths[1], true) + "  " +
                           padded(row[2], widths[2]) + "  " + row[3];
        // A file without info would otherwise end in the padding of its path and the gap after it.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        console.out(line);
    }
}

// Takes the recorded texts through putText and not through visible, so a program reading the lines
// gets the real path and not its display form. An empty list prints nothing.
void printJson(char drive, const std::vector<MarnIsolateFile>& files) {
    for (const auto& file : files) {
        Json object{{"type", "quarantined"},
                    {"drive", std::string(1, drive)},
                    {"time", file.isolateTime},
                    {"time_text", localTimeTextWithZone(file.isolateTime)},
                    {"size", file.fileSize}};
        putText(object, "path", file.path);
        putText(object, "native_path", listedPath(file.path));
        putText(object, "info", file.info);
        printJsonLine(object);
    }
}

// Stored copies that the listing could not name: neither the index nor a record of their own
// says where they came from (an older version's copies, or a file system without extended
// attributes after the index was lost). They are kept; repair names them.
bool reportUnnamed(char drive, std::size_t listed, bool json) {
    const auto copies = storedCopies(drive);
    // Besides the normal case of equal numbers, this keeps the unsigned subtraction below from
    // wrapping when fewer copies are counted than were listed. A count that cannot be had is
    // passed over in silence.
    if (!copies || *copies <= listed) {
        return false;
    }
    // With 5 stored copies and 3 files listed, 2 are reported as unnamed.
    const std::size_t unnamed = *copies - listed;
    const std::string letter(1, drive);
    const std::string text =
        unnamed == 1
            ? "1 stored copy has no record and is not listed; it is kept (quarvel repair " + letter +
                  " names it)"
            : std::to_string(unnamed) +
                  " stored copies have no record and are not listed; they are kept (quarvel repair " +
                  letter + " names them)";
    if (json) {
        printJsonLine(
            Json{{"type", "unnamed_copies"}, {"drive", letter}, {"count", unnamed}, {"text", text}});
    } else {
        Console::instance().err("quarvel list: drive " + letter + ": " + text);
    }
    // Tells runList that something was said about this drive, so it does not close with "no
    // quarantined files".
    return true;
}

// Handles the drives one by one: check for a refused store, wait for it, read it, report what is
// wrong, then sort and print. Trouble with one drive is kept in the status and does not stop the
// others from being listed.
int runList(const Arguments& args) {
    Console& console = Console::instance();
    const bool json = args.has(kJson);
    const auto drives = drivesToActOn(args.operands(), "list");
    // A DRIVE that cannot be used ends the command before a store is touched.
    if (!drives) {
        return kExitError;
    }

    std::size_t count = 0;
    bool unnamedSeen = false;
    int status = kExitClean;
    for (const char drive : *drives) {
        if (const auto refused = storeRefusal(drive)) {
            // Another user's store, a link or a file: not this user's to list. Named, the drive
            // listed nothing that was asked for.
            reportStoreRefused("list", drive, *refused, json);
            // When all drives are listed, a refused one is reported and passed over without
            // changing the exit status, so another user's store does not turn the whole listing
            // into a failure.
            if (!args.operands().empty()) {
                status = kExitError;
            }
            continue;
        }
        if (const auto note = foreignStoreNote(drive); note && !args.operands().empty() && !json) {
            console.err("quarvel list: drive " + std::string(1, drive) + ": " + *note); // named: said once
        }
        waitForStore(drive, "list");
        // getIsolateFiles returns a plain list with no room for an error, so errno tells an empty
        // store from an unreadable one. It has to be cleared after the wait, which may leave a
        // value of its own, and read before another call can change it.
        errno = 0;
        auto files = Quarvel::getIsolateFiles(std::string(1, drive));
        if (const int error = errno; error != 0) {
            // The unnamed copies are not counted after a failed read: the list may be short, and
            // files missing from it would be taken for copies without a record. What was read is
            // still printed below.
            reportUnreadableStore("list", drive, error, json); // an empty or short list here says nothing
            status = kExitError;
        } else if (reportUnnamed(drive, files.size(), json)) {
            unnamedSeen = true;
        }
        // Oldest first. The path decides between files isolated at the same time, so the order
        // does not depend on how the store returns them.
        std::ranges::sort(files, [](const MarnIsolateFile& a, const MarnIsolateFile& b) {
            return std::tie(a.isolateTime, a.path) < std::tie(b.isolateTime, b.path);
        });
        // A drive without files gets no heading in the table.
        if (files.empty()) {
            continue;
        }
        if (json) {
            printJson(drive, files);
        } else {
            printTable(drive, files);
        }
        count += files.size();
    }
    // Every drive listed: the home folder's store, when no drive maps it, is named all the same.
    const auto hidden = args.operands().empty() ? hiddenHomeStore() : std::nullopt;
    // These copies are not added to the count and leave the exit status as it is: the note tells
    // of files elsewhere, not of a failed listing. The drive is given as H, the letter the home
    // folder would have.
    if (hidden && json) {
        Json object{
            {"type", "not_listed"}, {"drive", "H"}, {"copies", hidden->copies}, {"text", hidden->text}};
        putText(object, "home", hidden->home);
        putText(object, "store", hidden->store);
        printJsonLine(object);
    } else if (hidden) {
        console.err("quarvel list: " + visible(hidden->text));
    }
    // Tells a person that the silence is meant. It is left out after an error, a report of unnamed
    // copies or the note on the home store, since the quarantine may then hold files after all. A
    // JSON reader gets no line for an empty listing.
    if (count == 0 && !json && status == kExitClean && !unnamedSeen && !hidden) {
        console.err("quarvel list: no quarantined files");
    }
    return status;
}

// One operand at most and no minimum, so a bare "quarvel list" is valid and stands for all drives.
const CommandRegistration kList{{.name = "list",
                                 .summary = "List the quarantined files of a drive, or of every drive",
                                 .options = kOptions,
                                 .operand = "DRIVE",
                                 .maxOperands = 1,
                                 .description = kDescription,
                                 .notes = kNotes,
                                 .usesDrives = true,
                                 .run = &runList}};

} // namespace
} // namespace quarvel::cli
