// What the quarantine's operations give: the value, or a Failure. A Failure is the platform's
// Error, marked `raised` for the one kind that the exported isolate and restore raise as the
// file-system library's error instead of reporting it by their result: a store folder, or a
// folder of a path to restore, that cannot be created or queried. Its step is then the
// operation as that library names it, its path the folder's path text. The API raises it.
#pragma once

#include "platform/Result.h"

#include <string_view>
#include <utility>

namespace quarvel::quarantine {

struct Failure {
    Failure(platform::Error error, bool raised = false) : error(std::move(error)), raised(raised) {}
    platform::Error error;
    bool raised = false;
};

template <class T> using QuarantineResult = platform::Result<T, Failure>;

// A folder that cannot be created or queried: the failure the API raises.
inline Failure folderFailure(const char* operation, std::string_view folder, int code) {
    return Failure(platform::failure(code, operation, folder), true);
}

} // namespace quarvel::quarantine
