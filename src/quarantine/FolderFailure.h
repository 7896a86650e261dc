// A failure that the exported isolate and restore raise as the file-system library's error
// instead of reporting it by their result: a store folder, or a folder of a path to restore, that
// cannot be created or queried. The quarantine hands it up by value; the API raises it.
#pragma once

#include <string>

namespace quarvel::quarantine {

struct FolderFailure {
    const char* operation = ""; // the step that failed, as the file-system library names it
    std::string path;           // the folder's path text
    int code = 0;               // the error number it failed with
};

} // namespace quarvel::quarantine
