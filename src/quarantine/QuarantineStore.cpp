#include "quarantine/QuarantineStore.h"

#include "platform/Drives.h"
#include "platform/FileAttributes.h"
#include "quarvel_build/BuildConfig.h"
#include "util/FileHelpers.h"
#include "util/Md5Text.h"
#include "util/PathHelpers.h"

#include <boost/filesystem/operations.hpp>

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

bool isInsideStore(std::string_view resolvedNative) {
    const auto lastSlash = resolvedNative.rfind('/');
    if (lastSlash == std::string_view::npos) {
        return false;
    }
    const std::string_view name = kStoreFolderName;
    for (std::string_view folders = resolvedNative.substr(0, lastSlash + 1);;) {
        const auto at = folders.find(name);
        if (at == std::string_view::npos) {
            return false;
        }
        if (at > 0 && folders[at - 1] == '/' && at + name.size() < folders.size() &&
            folders[at + name.size()] == '/') {
            return true;
        }
        folders.remove_prefix(at + 1);
    }
}

void ensureStoreFolder(const std::string& folder) {
    if (util::pathExists(folder)) {
        return;
    }
    util::createDirectories(folder);
    // Which files were quarantined, and why, is the owner's business alone.
    if (const auto native = platform::toNativePath(folder)) {
        boost::system::error_code ignored;
        boost::filesystem::permissions(*native, boost::filesystem::owner_all, ignored);
    }
    // A file system without attributes still holds the store: the result is ignored.
    static_cast<void>(
        platform::setFileAttributes(folder, platform::kAttributeReadOnly | platform::kAttributeHidden |
                                                platform::kAttributeSystem | platform::kAttributeArchive));
}

} // namespace quarvel::quarantine
