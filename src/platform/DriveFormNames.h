// Native file names that a drive-form text cannot hold as they are, and their exact stand-ins.
//
// A drive-form text treats '\' as a separator, forbids : * ? " < > | and control characters in a
// name, and drops trailing dots and spaces of a path's last component (one trailing dot of the
// others). So such characters of a native name
// are written as U+F000 plus the character (Unicode's private use area, UTF-8 encoded), and read
// back:
//   native name  a\b     <->  drive form  a<U+F05C>b
//   native name  notes.  <->  drive form  notes<U+F02E>
// A stand-in that a native name holds itself is marked with U+F000 (which stands for NUL, never
// in a name):  notes<U+F02E>  <->  notes<U+F000><U+F02E>.
// Every native name round-trips, and no drive-form text names a file other than its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

// The drive-form component of one native name (no '/' in it).
std::string nameToDriveForm(std::string_view nativeName);

// The native name of one drive-form component (not "." or ".."), the stand-ins mapped back. The
// last component of a path (no separator after it) loses its trailing dots and spaces; one
// inside a path keeps its trailing spaces and loses one trailing dot: C:\a \b. is "a " and "b",
// C:\a..\b is "a." and "b". Empty when nothing is left (a last component of dots and spaces
// alone, skipped like an empty one); nothing when what is left spells "." or "..", which would
// move through folders where the text names an entry.
std::optional<std::string> nameFromDriveForm(std::string_view component, bool last = true);

} // namespace quarvel::platform
