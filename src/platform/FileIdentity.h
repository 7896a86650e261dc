// What makes a file or folder itself, whatever path reaches it.
#pragma once

#include "platform/NativePath.h"
#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what a native path names, links followed; an error when it cannot be queried
// (the conversion's own for a path that has none).
Result<FileIdentity> fileIdentity(const NativePath& path);

// The native path a path text resolves to, every link followed and "." and ".." gone; an error
// when it cannot be resolved (a part missing, a loop).
Result<std::string> resolvedPath(std::string_view path);

} // namespace quarvel::platform
