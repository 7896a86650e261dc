// The --json lines of isolate and restore, shaped like scan's records: one object per path with
// its type, the path as recorded (drive form, what restore and purge take) and its native path;
// a failure names the path as typed, with its reason and its errno code.
#pragma once

#include "JsonText.h"

#include <exception>
#include <string>

namespace quarvel::cli {

// {"type": TYPE, "path": RECORDED, "native_path": ...}, texts that are not UTF-8 also in hex.
Json actionRecord(const char* type, const std::string& recordedPath);

// {"type": TYPE, "path": TYPED, "reason": ..., "code": ...}.
Json failureRecord(const char* type, const std::string& typed, const std::string& reason, int code);

// The errno code a failure the library raised carries; EIO when it carries none.
int codeOf(const std::exception& error);

} // namespace quarvel::cli
