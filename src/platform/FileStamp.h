// What a file is and when it last changed, to tell whether someone wrote it since it was read.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/FileIdentity.h"
#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::platform {

struct FileStamp {
    FileIdentity identity;
    bool regular = false; // a regular file itself, not a link, folder, pipe or device
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // modification time, ns since 1970
    std::int64_t changedNs = 0;  // status change time, ns since 1970

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of what a path text names, a link itself rather than what it points to. An error
// (ENOENT when it does not exist) when it cannot be queried.
Result<FileStamp> fileStamp(std::string_view path);
// The stamp of the entry name of a folder opened already, a link itself.
Result<FileStamp> fileStamp(const ConfinedFolder& folder, std::string_view name);

} // namespace quarvel::platform
