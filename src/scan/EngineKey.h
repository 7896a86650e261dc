// What a clean verdict depends on besides the file: the engine library, its databases, the scan
// options and the limits. Verdicts kept under one key are void under any other.
#pragma once

#include <optional>
#include <string>

struct cl_engine;

namespace quarvel::scan {

// Each file of the database folder (a native path) by name, size, identity and both times, as
// one digest text: any file added, removed, replaced or written changes it. Nothing when the
// folder cannot be listed.
std::optional<std::string> databaseFingerprint(const std::string& folder);

// The key of a compiled engine: the engine library's version, the signature count, the databases'
// version and time, the database folder's fingerprint, the scan and load options, and every
// limit the engine holds.
std::string engineKeyOf(const cl_engine* engine, unsigned signatures, const std::string& fingerprint);

} // namespace quarvel::scan
