// Paths of the quarantine commands. The library finds a stored file by the exact text of the
// path it was isolated under, so every command hands it the same text for the same file: drive
// form as typed (C:\dir\f, kept byte for byte but for the letter, in upper case, and a '/' read as the
// '\' a scan reads it as: C:/dir/f is C:\dir\f), and a native path made
// absolute and turned into drive form through the drive table (/srv/c/f -> C:\f with
// QUARVEL_DRIVES="C=/srv/c", else Z:\srv\c\f).
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::cli {

// The text the library gets for a typed path; nothing when it has no drive form.
std::optional<std::string> libraryPath(const std::string& typed);

// Whether the library could put a file isolated under this text back: it restores only to a path
// with a '\' in it (C:\f, not C:f), creating the folder before the last one.
bool restorable(const std::string& libraryPath);

// What a command says of a path it does not isolate because it could not be restored.
std::string notRestorableProblem(const std::string& libraryPath);

// For a typed drive-form path with no separator after its drive (Z:homealicem, what the shell
// leaves of an unquoted Z:\home\alice\m): a hint to quote it, starting with "; ". Empty otherwise.
std::string unquotedPathHint(const std::string& typed);

// The drive letter a typed drive ("C", "c:", "C:\") or native folder names; nothing otherwise.
std::optional<char> typedDrive(const std::string& typed);

// The drives a command acts on: the one typed (its first operand), or every mapped drive when none
// is. A typed text that is no mapped drive is said on standard error, under the command's name,
// and gives nothing.
std::optional<std::vector<char>> drivesToActOn(const std::vector<std::string>& operands,
                                               std::string_view command);

// The lines that explain a failure the library raised (a store folder that cannot be created or
// queried) for a path in drive form: which folder, why, and how to map a drive elsewhere.
std::string storeProblem(const std::string& libraryPath, const std::exception& error);

// A recorded path as listings show it: the native path through the current drive table, as the
// file system spells it (/home/me/a\b.txt for H:\a<U+F05C>b.txt); the drive form where no drive
// maps it now.
std::string listedPath(const std::string& recordedPath);

// The native path of a path text, or the text itself when it has none.
std::string nativeOf(const std::string& pathText);

// True when something (a link included) stands at the path.
bool sourceStillThere(const std::string& pathText);

} // namespace quarvel::cli
