#include "api/LibraryLogFile.h"

#include "platform/Drives.h"
#include "platform/FileStatus.h"
#include "platform/LogFolder.h"
#include "platform/Module.h"
#include "util/PathHelpers.h"

#include <algorithm>

namespace quarvel::api {
namespace {

// Whether the log may go to log/ beside the host: into log/ when it stands there (whatever the
// host's own folder allows), else into the host's folder, where log/ is then made.
bool mayLogBeside(const std::string& hostFolder) {
    const std::string logFolder = platform::joinPath(hostFolder, "log");
    const auto kind = platform::pathKind(logFolder);
    if (!kind) {
        return false;
    }
    if (*kind == platform::PathKind::missing) {
        return platform::mayWriteBesideProgram(hostFolder);
    }
    return *kind == platform::PathKind::folder && platform::mayWriteBesideProgram(logFolder);
}

} // namespace

std::string libraryLogFile() {
    const std::string name = util::hostExecutableBaseName() + ".Quarvel.log";
    const std::string host = platform::moduleNativeFileName(platform::kHostExecutable);
    // The folder part of the native name, cut at its last separator ('\' or '/' on Windows).
    const auto separator = std::find_if(host.rbegin(), host.rend(), platform::isNativeSeparator);
    const std::string hostFolder =
        separator == host.rend() ? host
                                 : host.substr(0, static_cast<std::size_t>(host.rend() - separator - 1));
    if (!host.empty() && !mayLogBeside(hostFolder)) {
        if (const auto folder = platform::programLogFolder("quarvel")) {
            const std::string file = platform::joinPath(*folder, name);
            return platform::toDriveForm(file).value_or(file);
        }
    }
    const std::string drivePathSeparator(1, util::hostExecutableSeparator());
    return util::hostExecutableDirectory() + drivePathSeparator + "log" + drivePathSeparator + name;
}

} // namespace quarvel::api
