// What the platform tests need to know of the system they run on: whether readIniString is the
// system's own profile reader (Windows), the locales to read under, and whether a new file can be
// written without a name. posix/ and win32/ implement it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarvel::test {

// Where readIniString is the system's own profile reader: the ANSI code page it converts marked
// files to, as a locale name (".1252"). Nothing where readIniString is the portable reader.
std::optional<std::string> systemIniReaderCodePage();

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

// A text-mode read of a shared file ends at a Ctrl-Z (0x1A), the Windows C runtime's old
// end-of-file mark; the POSIX side reads on past it.
bool textReadsEndAtCtrlZ();

// A folder held open (ConfinedFolder) may be renamed meanwhile (POSIX); Windows holds it without
// sharing deletion, so it can be neither renamed nor removed.
bool heldFoldersCanBeRenamed();

} // namespace quarvel::test
