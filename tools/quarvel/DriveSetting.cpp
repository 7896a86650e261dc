#include "DriveSetting.h"

#include "Console.h"
#include "platform/Drives.h"

#include <cstdlib>
#include <string>

namespace quarvel::cli {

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
    if (!malformed.empty()) {
        console.err(
            "quarvel: nothing done; correct QUARVEL_DRIVES, or unset it to use Z for / and H for your "
            "home folder");
    }
    return malformed.empty();
}

} // namespace quarvel::cli
