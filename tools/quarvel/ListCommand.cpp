// quarvel list [DRIVE] [--json]: the quarantined files of a drive, or of every drive.
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "QuarantinePaths.h"
#include "platform/Drives.h"
#include "quarvel/Quarvel.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

namespace quarvel::cli {
namespace {

constexpr std::string_view kHelp =
    "DRIVE is a letter (C, C:, C:\\) or a native folder on the drive (/srv/c); without it every\n"
    "drive of QUARVEL_DRIVES (and Z, which is /) is listed.\n"
    "A listing also tidies the quarantine: stored copies without a record are deleted, records\n"
    "without a stored copy dropped (nothing is deleted while the index cannot be read).\n\n"
    "Options:\n"
    "  --json   one JSON object per line per file: drive, time (ms since 1970), size, path, info\n\n"
    "Exit status: 0, or 2 for bad usage.\n";

std::string timeText(std::int64_t milliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm utc{};
    char text[32] = "?";
    if (milliseconds > 0 && ::gmtime_r(&seconds, &utc) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    }
    return text;
}

std::string sizeColumn(std::int64_t size, std::size_t width) {
    std::string text = std::to_string(size);
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

int runList(std::span<const std::string> args) {
    Console& console = Console::instance();
    bool json = false;
    std::optional<std::string> typed;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (!typed && (arg.empty() || arg.front() != '-' || arg == "-")) {
            typed = arg;
        } else {
            console.err("quarvel list: unexpected argument '" + arg + "' (see quarvel list --help)");
            return kExitError;
        }
    }
    std::vector<char> drives;
    if (typed) {
        const auto drive = typedDrive(*typed);
        if (!drive || !platform::driveRoot(*drive)) {
            console.err("quarvel list: '" + *typed + "' is not a drive (see QUARVEL_DRIVES)");
            return kExitError;
        }
        drives.push_back(*drive);
    } else {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            if (platform::driveRoot(letter)) {
                drives.push_back(letter);
            }
        }
    }

    std::size_t count = 0;
    for (const char drive : drives) {
        auto files = Quarvel::getIsolateFiles(std::string(1, drive));
        std::sort(files.begin(), files.end(), [](const MarnIsolateFile& a, const MarnIsolateFile& b) {
            return std::tie(a.isolateTime, a.path) < std::tie(b.isolateTime, b.path);
        });
        std::size_t width = 4;
        for (const auto& file : files) {
            width = std::max(width, std::to_string(file.fileSize).size());
        }
        if (!json && !files.empty()) {
            console.out("Drive " + std::string(1, drive) + ": (" + platform::driveRoot(drive).value_or("?") +
                        ")");
            console.out("  TIME (UTC)           " + sizeColumn(0, width).replace(width - 4, 4, "SIZE") +
                        "  PATH  TEXT");
        }
        for (const auto& file : files) {
            if (json) {
                nlohmann::ordered_json object{
                    {"type", "quarantined"},    {"drive", std::string(1, drive)},
                    {"time", file.isolateTime}, {"time_text", timeText(file.isolateTime)},
                    {"size", file.fileSize},    {"path", file.path},
                    {"info", file.info}};
                console.out(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
            } else {
                console.out("  " + timeText(file.isolateTime) + "  " + sizeColumn(file.fileSize, width) +
                            "  " + file.path + "  " + file.info);
            }
        }
        count += files.size();
    }
    if (count == 0 && !json) {
        console.err("quarvel list: no quarantined files");
    }
    return kExitClean;
}

const CommandRegistration kList{{"list", "[DRIVE] [--json]",
                                 "List the quarantined files of a drive, or of every drive", kHelp,
                                 &runList}};

} // namespace
} // namespace quarvel::cli
