#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace quarvel::platform {

std::optional<FileIdentity> fileIdentity(const std::string& nativePath) {
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace quarvel::platform
