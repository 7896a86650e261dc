// The quarantine's record of a file that a person names in a form of their own: a listing shows
// native paths, people type drive letters in either case, and hosts record what they like.
#pragma once

#include "quarvel/Quarvel.h"

#include <optional>
#include <string>

namespace quarvel::cli {

// The entry of the drive's listing that a typed path names (libraryPath's text): the one recorded
// under exactly that text, else one whose text differs only in its drive letter's case (a host
// may record c:\x), else one whose native path is that text's native path (another spelling of
// the same file). Nothing when none does. Lists the store, which tidies it as quarvel list does.
std::optional<MarnIsolateFile> recordedEntry(const std::string& libraryPath);

} // namespace quarvel::cli
