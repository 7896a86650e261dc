#include "quarantine/StoredPath.h"

#include "util/Md5Text.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

namespace quarvel::quarantine {

StoredPath storedPathOf(const std::string& text) {
    StoredPath path{text, util::driveLetter(text), util::md5Text(text), {}};
    path.storedName = path.key + std::string(util::kStoredFileExtension);
    return path;
}

} // namespace quarvel::quarantine
