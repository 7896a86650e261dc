#include "quarantine/QuarantineStore.h"

#include "platform/Drives.h"
#include "platform/FileAttributes.h"
#include "quarvel_build/BuildConfig.h"
#include "util/FileHelpers.h"
#include "util/Md5Text.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

#include <boost/filesystem/operations.hpp>

namespace quarvel::quarantine {

const char* const kScrambleKey = QUARVEL_SCRAMBLE_KEY_TEXT;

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
