// File attributes (read-only, hidden, system, archive) kept beside a file, never as permission
// bits: a read-only folder stays writable.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::platform {

inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;
inline constexpr std::uint32_t kAttributeDirectory = 0x10; // reported, never recorded
inline constexpr std::uint32_t kAttributeArchive = 0x20;

// Records the attributes of a file or folder (a path text). An error when the path is not found or
// its file system cannot keep attributes; callers that only mark a file may ignore that.
Result<void> setFileAttributes(std::string_view path, std::uint32_t attributes);
// The same for a folder opened already.
Result<void> setFileAttributes(const ConfinedFolder& folder, std::uint32_t attributes);

// Read-only is the recorded attribute alone: a file without write permission is not reported so.
// The attributes as the system's attribute query reports them: those recorded, with the
// directory attribute for a folder; with none recorded, archive for a file and directory for a
// folder. An error when the path is not found.
Result<std::uint32_t> fileAttributes(std::string_view path);

} // namespace quarvel::platform
