/*
 * Leaves drive-form text untouched and converts absolute native paths.
 */
#include "quarantine/QuarantinePath.h"

#include "platform/Drives.h"

#include <filesystem>

namespace quarvel::quarantine {

std::optional<std::string> quarantinePath(const std::string& path) {
    if (platform::isDriveForm(path)) {
        return path;
    }
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    // Normalised by text alone: /a/b/../f becomes /a/f even when b is a link.
    return platform::toDriveForm(std::filesystem::path(path).lexically_normal().string());
}

} // namespace quarvel::quarantine
