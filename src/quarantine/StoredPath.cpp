/*
 * Works out a path's digest, stored name, drive letter and native form together, all from the
 * caller's text.
 */
#include "quarantine/StoredPath.h"

#include "util/Md5Text.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

namespace quarvel::quarantine {

StoredPath storedPathOf(const std::string& text) {
    std::string key = util::md5Text(text);
    std::string storedName = key + std::string(util::kStoredFileExtension);
    // Moved only now, because storedName was built from key above.
    return {text, util::driveLetter(text), std::move(key), std::move(storedName),
            platform::toNativeDrivePath(text)};
}

} // namespace quarvel::quarantine
