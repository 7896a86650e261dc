// Reading one value from an INI file. On Windows this is the system's profile reader
// (GetPrivateProfileStringA); elsewhere it is the portable reader (PortableIniReader.h), which
// follows the same rules and lists them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarvel::platform {

// The value of `key` in `section` of the INI file `file` (drive form or native), or
// `defaultValue` when the file, the section or the key is missing. The names and the default are
// C strings (they end at a NUL); the result is cut to bufferSize - 1 characters, and a size of 0
// gives "". Where the two sides differ:
// - A name without a folder part ("x.ini") is looked for in the Windows folder on Windows, in the
//   current folder elsewhere; one with a folder part (".\x.ini", "sub/x.ini") is taken from the
//   current folder on both. The logger joins relative names to its library's folder, so it passes
//   full names.
// - A file with the byte-order mark of UTF-16LE or UTF-8 is converted to the ANSI code page on
//   Windows, to the current locale's multibyte form elsewhere.
// - Network names (\\server\share\x.ini) are the system's to open on Windows; elsewhere they name
//   no file.
std::string readIniString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize);

} // namespace quarvel::platform
