#include "api/LibraryLogFile.h"

#include "platform/Drives.h"
#include "platform/FileStatus.h"
#include "platform/LogFolder.h"
#include "platform/Module.h"
#include "util/PathHelpers.h"

namespace quarvel::api {
namespace {

// Whether the log may go to log/ beside the host: into log/ when it stands there (whatever the
// host's own folder allows), else into the host's folder, where log/ is then made.
bool mayLogBeside(const std::string& hostFolder) {
    const std::string logFolder = hostFolder + "/log";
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
    const std::string hostFolder = host.substr(0, host.rfind('/'));
    if (!host.empty() && !mayLogBeside(hostFolder)) {
        if (const auto folder = platform::programLogFolder("quarvel")) {
            const std::string file = *folder + "/" + name;
            return platform::toDriveForm(file).value_or(file);
        }
    }
    const std::string separator(1, util::hostExecutableSeparator());
    return util::hostExecutableDirectory() + separator + "log" + separator + name;
}

} // namespace quarvel::api
