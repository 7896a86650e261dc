// The profile reader's rules written out in plain C++, for systems that have no profile reader of
// their own. On Windows it is built too, and the tests check it there against the system's reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarvel::platform {

// The value of `key` in `section` of the INI file `file` (drive form or native), read as the
// profile reader reads it:
//
// - The file is read as bytes in the narrow form. One that starts with the byte-order mark of
//   UTF-16LE or of UTF-8 is decoded (a byte of no UTF-8 character is U+FFFD) and converted to the
//   narrow form: the current locale's multibyte form, UTF-8 under the "C" locale; a character the
//   form cannot hold is '?'.
// - LF, CR LF and a lone CR end a line. Blanks are the C blanks and Ctrl-Z (0x1A).
// - Section and key names compare without regard to ASCII case (never the locale's); blanks
//   around them on their line are ignored. A NUL then ends a name or a value, as in a C string,
//   so blanks before it stay: `k=x <NUL>y` gives "x ".
// - Lines before the first section header belong to the section "", which a later "[]" does not
//   reopen. The first matching section is searched, and in it the first matching key wins; a key
//   line without '=' counts as that first occurrence and gives the default.
// - Blanks around the value are trimmed; a value that starts and ends with the same quote
//   character (' or ") loses that pair. "half stays as it is.
// - Lines whose first non-blank character is ';' are comments. There are no inline comments:
//   in `g = x ; y` the value is `x ; y`.
// - A missing file, section or key gives `defaultValue` (up to a NUL) without its trailing
//   spaces; leading blanks, tabs and Ctrl-Z stay. It loses a pair of quotes as a value does when
//   the file was read or is missing from a folder that exists, but not when it cannot be opened
//   (a folder, a file in a missing folder, an empty name): then it comes back as given.
// - A relative name is taken from the current folder.
// - The result is cut to bufferSize - 1 characters (nothing at all for a size of 0).
// Where Windows' reader differs: it converts a marked file to the ANSI code page with best-fit
// mapping (an ideographic space becomes a space there and stays itself here), and a quoted value
// that fills the buffer exactly loses one more character there (7 bytes for 'abcdef': abcde).
std::string readIniStringPortably(std::string_view file, std::string_view section, std::string_view key,
                                  std::string_view defaultValue, std::size_t bufferSize);

} // namespace quarvel::platform
