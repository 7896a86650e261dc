// File-name helpers with which the logging library resolves relative names.
#pragma once

#include "log/Log_Cfg.h"

#include <cstddef>
#include <string>

// Longest name join_path produces.
inline constexpr std::size_t log_path_max = 259;

// True when the name starts with '/' or with two backslashes, or contains ':' anywhere.
bool is_absolute(const char* name);

// Every '/' and '\' becomes `separator` and runs of separators become one; a name that starts
// with two backslashes keeps them. Returns the new length.
std::size_t normalise_separators(std::string& name, char separator);

// `out` receives `name` normalised with `separator` and cut just after its last separator;
// empty when it has none.
void directory_of(std::string& out, const char* name, char separator);

// Full file name of a loaded module (0 the host executable, -1 the library itself), cut to
// 259 characters; empty when it cannot be found.
std::string module_file_name(Log_Module module);

// The module's directory with '/' separators, ending in '/': C:/Program Files/App/.
void module_directory(std::string& out, Log_Module module);

// Appends `name` to `directory`, both normalised with `separator`, no separator inserted
// (a leading one of the name is dropped). Fails, leaving `directory` unchanged, when `name` is
// null or the two together are longer than log_path_max.
bool join_path(std::string& directory, const char* name, char separator);
