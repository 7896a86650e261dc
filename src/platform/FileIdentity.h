// What makes a file or folder itself, whatever path reaches it.
#pragma once

#include "platform/ConfinedFolder.h"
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

// The identity of what a native path names, links followed; an error when it cannot be queried.
Result<FileIdentity> fileIdentity(const std::string& nativePath);

// The native path a path text resolves to, every link followed and "." and ".." gone; an error
// when it cannot be resolved (a part missing, a loop).
Result<std::string> resolvedPath(std::string_view path);

// Removes the file a path text names (a link there itself) only when it still resolves to the
// file expected: a file put in its place since is left alone (EBUSY).
Result<void> removeFileIfSame(std::string_view path, const FileIdentity& expected);
// The same for the entry name of a folder opened already: removed only while the entry itself
// (a link is not followed) is the file expected, so nothing that a path could be made to lead
// to meanwhile is removed.
Result<void> removeFileIfSame(const ConfinedFolder& folder, std::string_view name,
                              const FileIdentity& expected);

} // namespace quarvel::platform
