#include "DriveSetting.h"

#include "Console.h"
#include "platform/AsciiText.h"
#include "platform/Drives.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::cli {
namespace {

// The letters of well-formed entries that more than one entry maps, letter case folded, in the
// order of their second mapping: "C=/a;c=/b" -> {'C'}.
std::vector<char> doubleMappedLetters(std::string_view value) {
    std::set<char> seen;
    std::vector<char> twice;
    for (std::size_t start = 0; start <= value.size();) {
        const std::size_t end = std::min(value.find(';', start), value.size());
        const std::string entry(value.substr(start, end - start));
        start = end + 1;
        const auto letter = entry.find_first_not_of(" \t\n\r\f\v");
        if (letter == std::string::npos || !platform::malformedDriveEntries(entry).empty()) {
            continue; // blank, or named as malformed already
        }
        const char upper = platform::asciiUpper(entry[letter]);
        if (!seen.insert(upper).second && std::ranges::find(twice, upper) == twice.end()) {
            twice.push_back(upper);
        }
    }
    return twice;
}

} // namespace

bool driveSettingAccepted() {
    const char* value = std::getenv("QUARVEL_DRIVES");
    if (value == nullptr) {
        return true;
    }
    const auto malformed = platform::malformedDriveEntries(value);
    Console& console = Console::instance();
    for (const std::string& entry : malformed) {
        std::string text = "quarvel: QUARVEL_DRIVES: '" + entry +
                           "' is not LETTER=DIR with an absolute folder DIR, as in "
                           "QUARVEL_DRIVES=\"C=/srv/c;D=/mnt/d\"";
        if (entry.find('~') != std::string::npos) {
            text += " (the shell does not expand ~ there: write the folder out, as H=$HOME)";
        }
        console.err(text);
    }
    // A letter given twice: the library takes the last, so files the first names would be
    // quarantined and listed under the other folder.
    const auto twice = doubleMappedLetters(value);
    for (const char letter : twice) {
        console.err(std::string("quarvel: QUARVEL_DRIVES: drive ") + letter +
                    " is mapped more than once; give each letter one folder");
    }
    if (!malformed.empty() || !twice.empty()) {
        console.err(
            "quarvel: nothing done; correct QUARVEL_DRIVES, or unset it to use Z for / and H for your "
            "home folder");
    }
    return malformed.empty() && twice.empty();
}

} // namespace quarvel::cli
