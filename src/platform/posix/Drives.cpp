// Drive table over QUARVEL_DRIVES; see Drives.h.
#include "platform/Drives.h"

#include "platform/AsciiText.h"
#include "platform/DriveFormNames.h"

#include <algorithm>
#include <array>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quarvel::platform {
namespace {

constexpr const char* kDrivesVariable = "QUARVEL_DRIVES";

// ASCII letters only, whatever locale the host set: the table has 26 entries.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
int letterIndex(char c) {
    return asciiLower(c) - 'a';
}
bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Roots indexed by letter; empty means the drive does not exist. A root never ends in '/'
// except for "/" itself.
using DriveTable = std::array<std::string, 26>;

std::string normaliseRoot(std::string root) {
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    return root;
}

struct DriveEntry {
    int index = -1;
    std::string root;
};

// One LETTER=DIR entry, blanks around both parts ignored; nothing when it is malformed.
std::optional<DriveEntry> parseEntry(std::string_view entry) {
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string letter = boost::algorithm::trim_copy(std::string(entry.substr(0, equals)));
    std::string root = boost::algorithm::trim_copy(std::string(entry.substr(equals + 1)));
    if (letter.size() != 1 || !isLetter(letter[0]) || root.empty() || root.front() != '/') {
        return std::nullopt; // not LETTER=DIR with an absolute native directory
    }
    return DriveEntry{letterIndex(letter[0]), normaliseRoot(std::move(root))};
}

std::vector<std::string> splitEntries(std::string_view value) {
    std::vector<std::string> entries;
    boost::algorithm::split(entries, value, [](char c) { return c == ';'; });
    std::erase_if(entries,
                  [](const std::string& entry) { return boost::algorithm::trim_copy(entry).empty(); });
    return entries;
}

DriveTable readDriveTable() {
    DriveTable table;
    table[letterIndex('Z')].assign(1, '/'); // assign(const char*) trips a false -Wrestrict in g++ 12
    const char* value = std::getenv(kDrivesVariable);
    if (value == nullptr) {
        // A user's files are H:\..., so their store lives in the home as their trash does.
        const char* home = std::getenv("HOME");
        if (home != nullptr && home[0] == '/' && normaliseRoot(home) != "/") {
            table[letterIndex('H')] = normaliseRoot(home);
        }
        return table;
    }
    for (const auto& text : splitEntries(value)) {
        if (auto entry = parseEntry(text)) {
            table[static_cast<std::size_t>(entry->index)] = std::move(entry->root);
        }
    }
    return table;
}

} // namespace

bool isDriveForm(std::string_view text) {
    return text.size() >= 2 && text[1] == ':' && isLetter(text[0]);
}

std::optional<std::string> driveRoot(char letter) {
    if (!isLetter(letter)) {
        return std::nullopt;
    }
    std::string root = readDriveTable()[letterIndex(letter)];
    if (root.empty()) {
        return std::nullopt;
    }
    return root;
}

namespace {

// The root of a drive-form text's drive in a table read already.
std::optional<std::string> rootOf(std::string_view text, const DriveTable& table) {
    if (!isDriveForm(text) || table[letterIndex(text[0])].empty()) {
        return std::nullopt;
    }
    return table[letterIndex(text[0])];
}

// The conversion itself, with the root of the text's drive when it is in drive form;
// toNativePath adds the error code.
std::optional<std::string> nativePathOf(std::string_view text, const std::optional<std::string>& root) {
    if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1]) && text[0] == '\\') {
        return std::nullopt; // network name
    }
    if (!isDriveForm(text)) {
        return std::string(text);
    }
    if (!root) {
        return std::nullopt;
    }
    // C:\a\\b/./c\..\d\ -> ROOT/a/b/d/: runs of separators become one '/', and "." and ".."
    // are resolved by the text, as the drive-letter system does, so ".." never climbs above the
    // drive's root. "C:x" (relative to the drive's current folder) is taken from the root.
    std::vector<std::string> parts;
    std::string_view rest = text.substr(2);
    const bool trailingSeparator = !rest.empty() && isSeparator(rest.back());
    while (!rest.empty()) {
        const auto end =
            static_cast<std::size_t>(std::find_if(rest.begin(), rest.end(), isSeparator) - rest.begin());
        const std::string_view part = rest.substr(0, end);
        const bool last = end >= rest.size();
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        if (part.empty() || part == ".") {
            continue;
        }
        auto name = nameFromDriveForm(part, last);
        if (!name) {
            return std::nullopt; // "." or ".." in disguise names no entry
        }
        if (!name->empty()) {
            parts.push_back(std::move(*name));
        }
    }
    std::string native = *root;
    for (const auto& part : parts) {
        if (native.back() != '/') {
            native.push_back('/');
        }
        native.append(part);
    }
    if (trailingSeparator && native.back() != '/') {
        native.push_back('/');
    }
    return native;
}

} // namespace

bool isNativeSeparator(char c) {
    return c == '/';
}

namespace {

Result<std::string> toNativePath(std::string_view text, const std::optional<std::string>& root) {
    if (text.find('\0') != std::string_view::npos) {
        // The system reads a path only up to a NUL: "C:\\..<NUL>\\x" would pass every text check
        // as a name and climb above the drive's root as "..".
        return failure(EINVAL, "toNativePath", text);
    }
    auto native = nativePathOf(text, root);
    if (!native) {
        return failure(ENOENT, "toNativePath", text);
    }
    return std::move(*native);
}

} // namespace

Result<std::string> toNativePath(std::string_view text) {
    return toNativePath(text, isDriveForm(text) ? driveRoot(text[0]) : std::nullopt);
}

DrivePath toNativeDrivePath(std::string_view text) {
    auto root = rootOf(text, readDriveTable());
    auto path = toNativePath(text, root);
    return {path ? NativePath(std::move(*path)) : NativePath::failed(path.error().code),
            root ? NativePath(std::move(*root)) : NativePath::failed(ENOENT)};
}

std::optional<std::string> toDriveForm(std::string_view nativePath) {
    if (nativePath.empty() || nativePath.front() != '/') {
        return std::nullopt;
    }
    const DriveTable table = readDriveTable();
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        const std::string& root = table[i];
        if (root.empty()) {
            continue;
        }
        const bool matches =
            root == "/" || (nativePath.substr(0, root.size()) == root &&
                            (nativePath.size() == root.size() || nativePath[root.size()] == '/'));
        // Longest root wins; among equal roots the first letter does.
        if (matches && (best < 0 || root.size() > bestLength)) {
            best = i;
            bestLength = root.size();
        }
    }
    if (best < 0) {
        return std::nullopt;
    }
    std::string result;
    result.push_back(static_cast<char>('A' + best));
    result += ":\\";
    std::string_view rest = nativePath.substr(bestLength == 1 ? 1 : bestLength);
    while (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
    }
    // Each native name in the form that names it exactly: /srv/c/a\b -> C:\a<U+F05C>b.
    while (!rest.empty()) {
        const auto end = std::min(rest.find('/'), rest.size());
        if (end > 0) {
            result += nameToDriveForm(rest.substr(0, end));
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (end > 0 && !rest.empty()) {
            result.push_back('\\');
        }
    }
    while (result.size() > 3 && result.back() == '\\') {
        result.pop_back();
    }
    return result;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    const bool driveForm = isDriveForm(folder);
    if (!joined.empty() && !isSeparator(joined.back()) && !(joined.size() == 2 && driveForm)) {
        joined.push_back(driveForm ? '\\' : '/');
    }
    joined.append(driveForm ? nameToDriveForm(name) : std::string(name));
    return joined;
}

std::vector<std::string> malformedDriveEntries(std::string_view value) {
    auto entries = splitEntries(value);
    std::erase_if(entries, [](const std::string& entry) { return parseEntry(entry).has_value(); });
    return entries;
}

} // namespace quarvel::platform
