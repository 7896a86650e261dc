/*
 * Turns the paths and drives a person types into the drive-form text the quarantine is searched
 * by, and such text back into native paths and messages. libraryPath does the first; typedDrive
 * falls back on it for a native folder and keeps just the letter, and drivesToActOn builds on
 * typedDrive. In the other direction, listedPath, nativeOf and sourceStillThere go through the
 * drive table and fall back on the text itself where it gives no native path. Nothing is kept here
 * between calls.
 */
#include "QuarantinePaths.h"

#include "Console.h"
#include "StoreRefusal.h"
#include "platform/AbsolutePath.h"
#include "platform/AsciiText.h"
#include "platform/Drives.h"
#include "platform/FileStatus.h"

#include <algorithm>
#include <boost/system/system_error.hpp>

namespace quarvel::cli {

std::optional<std::string> libraryPath(const std::string& typed) {
    if (platform::isDriveForm(typed)) {
        std::string path = typed;
        path[0] = platform::asciiUpper(path[0]); // c:\x and C:\x are one file, so one text
        // C:/x is the file C:\x to a scan, so to every command; the store records it with '\'.
        std::replace(path.begin() + 2, path.end(), '/', '\\');
        // Drive-form text is not made absolute: c:/dir/f comes out as C:\dir\f, but c:f stays C:f,
        // which restorable then turns down.
        return path;
    }
    if (typed.empty()) {
        return std::nullopt;
    }
    const auto absolute = platform::absolutePath(typed);
    if (!absolute) {
        return std::nullopt;
    }
    return platform::toDriveForm(*absolute);
}

bool restorable(const std::string& libraryPath) {
    return libraryPath.find('\\') != std::string::npos;
}

std::string notRestorableProblem(const std::string& libraryPath) {
    return "not quarantined: a file is put back by its exact path text, and this one has no '\\' before "
           "its name, so it could not be; write it as " +
           libraryPath.substr(0, 2) + "\\... or give the native path" + unquotedPathHint(libraryPath);
}

std::string unquotedPathHint(const std::string& typed) {
    // The size test keeps typed[2] in range, so a bare C: gets no hint; C:dirfile does, C:\f and
    // C:/f do not.
    if (!platform::isDriveForm(typed) || typed.size() < 3 || typed[2] == '\\' || typed[2] == '/') {
        return {};
    }
    return "; unquoted, the shell takes the '\\' away: quote the path ('" + typed.substr(0, 2) +
           "\\dir\\file')";
}

std::optional<char> typedDrive(const std::string& typed) {
    // A lone letter gets a colon to pass the drive-form test, so "c" means drive C even where a
    // folder c stands in the current folder; ./c names that folder.
    const bool letterOnly = typed.size() == 1 && platform::isDriveForm(typed + ":");
    const bool letterForm =
        platform::isDriveForm(typed) &&
        (typed.size() == 2 || (typed.size() == 3 && (typed[2] == '\\' || typed[2] == '/')));
    if (letterOnly || letterForm) {
        return platform::asciiUpper(typed[0]); // drive letters are ASCII whatever the locale
    }
    if (platform::isDriveForm(typed) || !platform::isFolder(typed)) {
        return std::nullopt; // a path, not a drive, or no folder at all
    }
    const auto path = libraryPath(typed);
    if (!path) {
        return std::nullopt;
    }
    return (*path)[0];
}

std::optional<std::vector<char>> drivesToActOn(const std::vector<std::string>& operands,
                                               std::string_view command) {
    std::vector<char> drives;
    // Only the first operand is looked at. With one, the result is a single mapped drive or
    // nothing; without one, it holds the mapped letters from A to Z and is empty when none is
    // mapped, so a caller may take front() only after an operand was given.
    if (!operands.empty()) {
        const std::string& typed = operands.front();
        const auto drive = typedDrive(typed);
        if (!drive || !platform::driveRoot(*drive)) {
            Console::instance().err("quarvel " + std::string(command) + ": '" + typed +
                                    "' is not a drive (see QUARVEL_DRIVES)");
            return std::nullopt;
        }
        drives.push_back(*drive);
        return drives;
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (platform::driveRoot(letter)) {
            drives.push_back(letter);
        }
    }
    return drives;
}

std::string listedPath(const std::string& recordedPath) {
    return platform::isDriveForm(recordedPath) ? platform::toNativePath(recordedPath).value_or(recordedPath)
                                               : recordedPath;
}

// Unlike listedPath, this hands any text to toNativePath, not just text in drive form.
std::string nativeOf(const std::string& pathText) {
    return platform::toNativePath(pathText).value_or(pathText);
}

bool sourceStillThere(const std::string& pathText) {
    return platform::pathExists(nativeOf(pathText));
}

std::string storeProblem(const std::string& path, const std::exception& error) {
    // The path must not be empty: at(0) throws on an empty one, and callers run this while
    // handling another exception.
    const std::string store = storeInUse(path.at(0));
    std::string reason = error.what();
    // The what() of a Boost system_error can put the failed operation before the reason; the
    // code's message is the reason alone, and the store is named here anyway.
    if (const auto* system = dynamic_cast<const boost::system::system_error*>(&error)) {
        reason = system->code().message();
    }
    std::string text = "cannot create or read the quarantine folder " + store;
    if (const auto native = platform::toNativePath(store)) {
        text += " (" + *native + ")";
    }
    text += ": " + reason + "\n";
    text +=
        "the quarantine lives at the root of a file's drive; files under your home folder are on drive H, "
        "with the store ~/.KVXISOLateDrive, while QUARVEL_DRIVES is unset or maps H=$HOME; for other "
        "folders map a drive whose root you can write in QUARVEL_DRIVES";
    return text;
}

} // namespace quarvel::cli
