// The one place that turns a failed file-system step into the exception the callers of the path
// helpers and of the quarantine's isolate and restore are promised: the file-system library's
// error, with the step's name, the path and the error number it failed with.
#pragma once

#include <string>

namespace quarvel::util {

[[noreturn]] void raiseFileSystemError(const char* operation, const std::string& path, int code);

} // namespace quarvel::util
