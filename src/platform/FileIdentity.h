// What makes a file or folder itself, whatever path reaches it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::platform {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what a native path names, links followed; nothing when it cannot be queried.
std::optional<FileIdentity> fileIdentity(const std::string& nativePath);

} // namespace quarvel::platform
