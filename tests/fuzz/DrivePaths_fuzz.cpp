// The drive table and path conversion, with the path helpers, under a single-byte locale. The
// input is a drive table (up to the first line feed) and a path text. A drive-form text never
// names anything outside its drive's folder, only the 26 ASCII letters are drives, and a plain
// native path comes back from its drive form unchanged.
#include "FuzzSupport.h"
#include "platform/Drives.h"
#include "util/Md5Text.h"
#include "util/PathHelpers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

using quarvel::fuzz::require;
namespace platform = quarvel::platform;

namespace {

bool asciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The components of a native path below a root, none of them "." or "..".
bool staysBelow(std::string_view native, std::string_view root) {
    std::string_view rest;
    if (root == "/") {
        if (!native.starts_with('/')) {
            return false;
        }
        rest = native.substr(1);
    } else {
        if (!native.starts_with(root) || (native.size() > root.size() && native[root.size()] != '/')) {
            return false;
        }
        rest = native.substr(root.size());
    }
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part == "." || part == "..") {
            return false;
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return true;
}

// An absolute native path without empty, "." or ".." components, NUL bytes or a trailing '/'.
bool plainNative(std::string_view path) {
    if (path.size() < 2 || path.front() != '/' || path.back() == '/' ||
        path.find('\0') != std::string_view::npos || path.find("//") != std::string_view::npos) {
        return false;
    }
    return staysBelow(path, "/");
}

// setenv keeps every value it replaced; one buffer given to putenv is reused instead.
void setDriveTable(const std::string& table) {
    static std::array<char, 16 + 8192> entry;
    const std::string text = "QUARVEL_DRIVES=" + table.substr(0, entry.size() - 16);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, entry.begin());
    ::putenv(entry.data());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarvel::fuzz::useSingleByteLocale();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = quarvel::fuzz::bytesOf(data, size);
    const auto newline = input.find('\n');
    std::string table(input.substr(0, newline));
    const std::string path(newline == std::string_view::npos ? std::string_view()
                                                             : input.substr(newline + 1));
    std::erase(table, '\0'); // an environment value ends at NUL
    setDriveTable(table);

    for (int c = 0; c < 256; ++c) {
        const char letter = static_cast<char>(c);
        const auto root = platform::driveRoot(letter);
        require(!root || asciiLetter(letter), "a drive letter that is not an ASCII letter");
        require(!root || (!root->empty() && root->front() == '/'), "a drive root that is not absolute");
    }
    require(!platform::isDriveForm(path) || asciiLetter(path[0]), "a drive form without an ASCII letter");

    if (const auto native = platform::toNativePath(path)) {
        if (platform::isDriveForm(path)) {
            const auto root = platform::driveRoot(path[0]);
            require(root.has_value(), "a drive form resolved without its drive");
            require(staysBelow(*native, *root), "a drive-form path resolves outside its drive's folder");
        }
    }
    // Names holding stand-in characters themselves included
    // (regressions/drive_paths/native-name-holding-a-stand-in).
    if (plainNative(path)) {
        const auto driveForm = platform::toDriveForm(path);
        require(driveForm.has_value() || platform::driveRoot('Z') != "/",
                "an absolute path without a drive form");
        if (driveForm) {
            require(platform::isDriveForm(*driveForm), "a drive form that is not one");
            // A drive's root comes back with its separator: /srv/c -> C:\ -> /srv/c/.
            const auto back = platform::toNativePath(*driveForm);
            require(back == path || back == path + "/",
                    "a native path does not come back from its drive form");
        }
    }

    const std::string letter = quarvel::util::driveLetter(path);
    require(letter.empty() || (path.size() >= 2 && path[1] == ':' && letter == path.substr(0, 1)),
            "driveLetter");
    const std::string name = quarvel::util::fileNamePart(path, "\\", false);
    require(name.find('.') == std::string::npos && name.size() <= path.size(), "fileNamePart");
    require(quarvel::util::directoryPart(path, "\\").size() <= path.size(), "directoryPart");
    const std::string digest = quarvel::util::md5Text(path);
    require(digest.size() == 16 && digest.find_first_not_of("0123456789abcdef") == std::string::npos,
            "md5Text");
    (void)platform::joinPath(path, table);
    return 0;
}
