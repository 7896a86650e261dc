// Drive-form texts are this system's own paths: the drives are the system's, and a text goes
// to the file calls as it is written.
#include "platform/Drives.h"

#include "platform/AsciiText.h"

#include <cerrno>
#include <windows.h>

namespace quarvel::platform {
namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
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
