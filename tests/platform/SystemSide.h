// What the platform tests need to know of the system they run on: its own profile reader, to
// check the generic INI reader against where the system has one (Windows), the locales to read
// under, and whether a new file can be written without a name. posix/ and win32/ implement it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::test {

// What the system's reader gives for the value (a buffer of `size` bytes, the names and the
// default as C strings); nothing where the system has no reader of its own.
std::optional<std::string> systemProfileString(const std::string& file, const std::string& section,
                                               const std::string& key, const std::string& fallback,
                                               std::size_t size);

// The locales a host runs under whose narrow form of a character beyond ASCII is UTF-8: "C", and
// "C.UTF-8" where the C library has it.
std::vector<std::string> utf8FormLocales();

// Makes a locale of one byte a character the process's (ISO-8859-1 built with localedef here,
// the ANSI code page 1252 on Windows), in which the C library counts bytes above 127 as letters;
// false when there is none. setlocale(LC_ALL, "C") ends it.
bool useSingleByteLocale();

// A file being written can have no name until it is placed (unnamed files); Windows has none, so
// a new file there has a temporary name beside its target until then.
bool newFilesCanBeUnnamed();

} // namespace quarvel::test
