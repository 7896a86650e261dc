// Directory helpers of the logging library: creating a log directory, naming backups and finding
// them again for pruning.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Longest prefix split_directories and longest path find_files produce.
inline constexpr std::size_t log_dir_path_max = 259;

// The path names an existing directory.
bool is_directory(const char* path);

// Creates the directory and, when recursive, its missing parents. 0; -1 when it exists and
// fail_if_exists is set, when it is missing more than one level and recursive is not set, or
// for a bad path; otherwise the error number of the first directory that could not be created.
int ensure_directory(const char* path, bool fail_if_exists, bool recursive);

// Appends every directory prefix of path, outermost first: C:\a\b\c -> C:\a, C:\a\b, C:\a\b\c
// (the drive and the server of a network name are skipped; a path starting with a separator
// gives an empty first prefix, the root). 0; -1 for a null or empty path or a prefix longer than
// log_dir_path_max.
int split_directories(const char* path, std::vector<std::string>& prefixes);

// The last component of path, separators normalised to sep.
const std::string& file_name_of(std::string& out, const char* path, char sep);

// The last component without its last extension: C:/log/host.Quarvel.log -> host.Quarvel.
const std::string& stem_of(std::string& out, const char* path, char sep);

// Backups of one log by age: a is older than b. Names compare byte by byte except that runs of
// digits compare as numbers, so a second's numbered backups follow the first one in the order
// they were made: x_<time>.log < x_<time>_2.log < x_<time>_10.log.
bool made_before(const std::string& a, const std::string& b);

// Appends "dir/name" (normalised with '/') of every file in dir whose name matches the wildcard
// pattern and, when recursive, of the matching files in subdirectories whose names match it too.
// Paths longer than log_dir_path_max are left out; "." and ".." are matches but never listed or
// entered. 0, or the error number of the search (2 when nothing matches, not even "." or "..");
// a subdirectory search that fails ends the whole search with its result.
int find_files(const char* dir, const char* pattern, std::vector<std::string>& list, bool recursive);
