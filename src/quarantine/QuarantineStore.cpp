#include "quarantine/QuarantineStore.h"

#include "platform/FileAttributes.h"
#include "quarvel_build/BuildConfig.h"
#include "util/FileHelpers.h"
#include "util/Md5Text.h"
#include "util/PathHelpers.h"

namespace quarvel::quarantine {

const char* const kScrambleKey = QUARVEL_SCRAMBLE_KEY_TEXT;

std::string storeFolder(const std::string& drive) {
    return drive + ":\\" + kStoreFolderName;
}

std::string storedFileName(const std::string& path) {
    return storeFolder(util::driveLetter(path)) + "\\" + util::md5Text(path) + kStoredFileExtension;
}

std::string indexFileName(const std::string& drive) {
    return storeFolder(drive) + "\\" + kIndexFileName;
}

void ensureStoreFolder(const std::string& folder) {
    if (util::pathExists(folder)) {
        return;
    }
    util::createDirectories(folder);
    // A file system without attributes still holds the store: the result is ignored.
    static_cast<void>(
        platform::setFileAttributes(folder, platform::kAttributeReadOnly | platform::kAttributeHidden |
                                                platform::kAttributeSystem | platform::kAttributeArchive));
}

} // namespace quarvel::quarantine
