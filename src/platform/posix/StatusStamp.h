// A file's stamp (identity, kind, size, modification and change times) from its status.
#pragma once

#include "platform/FileStamp.h"
#include "platform/posix/Nanoseconds.h"

#include <cstdint>
#include <sys/stat.h>

namespace quarvel::platform::posix {

inline FileStamp stampOf(const struct stat& status) {
    return FileStamp{{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
                     S_ISREG(status.st_mode),
                     static_cast<std::int64_t>(status.st_size),
                     nanosecondsOf(status.st_mtim),
                     nanosecondsOf(status.st_ctim)};
}

} // namespace quarvel::platform::posix
