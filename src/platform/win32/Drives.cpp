// Drive-form texts are this system's own paths: the drives are the system's, and a text goes
// to the file calls as it is written.
#include "platform/Drives.h"

#include "platform/AsciiText.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// A name the system takes for a device in every folder: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
// LPT9 (and with the superscript digits 1, 2 and 3 of the ANSI code page), CONIN$ and CONOUT$,
// in any letter case, whatever follows a dot or a colon, with trailing spaces.
bool isDeviceName(std::string_view name) {
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    std::string upper(name);
    for (char& c : upper) {
        c = asciiUpper(c);
    }
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
        upper == "CONOUT$") {
        return true;
    }
    if (upper.size() != 4 || (!upper.starts_with("COM") && !upper.starts_with("LPT"))) {
        return false;
    }
    const char digit = upper[3];
    return (digit >= '1' && digit <= '9') || digit == '\xB9' || digit == '\xB2' || digit == '\xB3';
}

bool namesDevice(std::string_view text) {
    std::size_t start = isDriveForm(text) ? 2 : 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) {
            ++end;
        }
        if (isDeviceName(text.substr(start, end - start))) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

bool isDriveForm(std::string_view text) {
    return text.size() >= 2 && text[1] == ':' && isLetter(text[0]);
}

std::optional<std::string> driveRoot(char letter) {
    if (!isLetter(letter)) {
        return std::nullopt;
    }
    const char upper = asciiUpper(letter);
    if ((::GetLogicalDrives() & (DWORD{1} << (upper - 'A'))) == 0) {
        return std::nullopt;
    }
    return std::string{upper, ':', '\\'};
}

bool isNativeSeparator(char c) {
    return isSeparator(c);
}

Result<std::string> toNativePath(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        // The system reads a path only up to a NUL: C:\a\x<NUL>y would act on C:\a\x.
        return failure(EINVAL, "toNativePath", text);
    }
    if (text.size() >= 2 && text[0] == '\\' && isSeparator(text[1])) {
        // Network names (and the long forms \\?\, \\.\) are not used, as on every system.
        return failure(ENOENT, "toNativePath", text);
    }
    if (namesDevice(text)) {
        // No file can have a device's name here, and opening one may wait or act on a port: a
        // text naming one names no file, as on POSIX, where C:\dir\nul is a file like any other.
        return failure(ENOENT, "toNativePath", text);
    }
    return std::string(text);
}

std::optional<std::string> toDriveForm(std::string_view nativePath) {
    if (!isDriveForm(nativePath) || nativePath.size() < 3 || !isSeparator(nativePath[2])) {
        return std::nullopt; // relative, or on no drive (a network name)
    }
    std::string text(nativePath);
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    while (text.size() > 3 && text.back() == '\\') {
        text.pop_back();
    }
    return text;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    const bool driveForm = isDriveForm(folder);
    if (!joined.empty() && !isSeparator(joined.back()) && !(joined.size() == 2 && driveForm)) {
        joined.push_back(driveForm ? '\\' : '/');
    }
    joined.append(name);
    return joined;
}

DrivePath toNativeDrivePath(std::string_view text) {
    // The root as the text names it (d:\ for d:\x), for the system to resolve as it does; a
    // network name has no path here either.
    const bool onDrive = text.size() >= 2 && text[1] == ':';
    auto path = toNativePath(text);
    return {path ? NativePath(std::move(*path)) : NativePath::failed(path.error().code),
            onDrive ? NativePath(std::string(text.substr(0, 2)) + '\\') : NativePath::failed(ENOENT)};
}

std::vector<std::string> malformedDriveEntries(std::string_view) {
    return {}; // no drive table: the system's drives are used
}

} // namespace quarvel::platform
