/*
 * Chooses between a log folder beside the host program and the one for programs whose own folder
 * is unsuitable.
 */
#include "api/LibraryLogFile.h"

#include "platform/Drives.h"
#include "platform/LogFolder.h"
#include "platform/Module.h"
#include "util/PathHelpers.h"

namespace quarvel::api {

std::string libraryLogFile() {
    const std::string name = util::hostExecutableBaseName() + ".Quarvel.log";
    const std::string host = platform::moduleNativeFileName(platform::kHostExecutable);
    const std::string hostFolder = host.substr(0, host.rfind('/'));
    // An empty host name, or no program log folder, falls through to the path beside the host.
    if (!host.empty() && !platform::mayWriteBesideProgram(hostFolder)) {
        if (const auto folder = platform::programLogFolder("quarvel")) {
            const std::string file = *folder + "/" + name;
            // Keeps the native path when no drive holds the file.
            return platform::toDriveForm(file).value_or(file);
        }
    }
    const std::string separator(1, util::hostExecutableSeparator());
    return util::hostExecutableDirectory() + separator + "log" + separator + name;
}

} // namespace quarvel::api
