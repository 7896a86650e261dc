// A folder's entries read through the C library's folder stream.
#pragma once

#include "platform/Result.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <string_view>

namespace quarvel::platform::posix {

struct CloseFolder {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using FolderStream = std::unique_ptr<DIR, CloseFolder>;

// Calls visit with each entry's name but "." and "..", in the folder's own order; an error when
// the stream cannot be read to its end (path names the folder in it).
template <class Visit> Result<void> forEachEntry(DIR* dir, std::string_view path, Visit&& visit) {
    for (;;) {
        errno = 0; // readdir tells the end from an error only by errno
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) {
                return errnoFailure("readdir", path);
            }
            return {};
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            visit(entry->d_name);
        }
    }
}

} // namespace quarvel::platform::posix
