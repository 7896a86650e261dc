// The path text a quarantine operation works with. A store keys its copies by the exact text of
// the path, and the drive form is the one text that every process with the same drive table
// gives the same file, so a native path is turned into it first.
#pragma once

#include <optional>
#include <string>

namespace quarvel::quarantine {

// A drive-form text as it is (C:\dir\f, byte for byte); a native absolute path through the drive
// table, "." and ".." resolved by the text and runs of '/' made one, as the command-line host
// does: /srv/c/./x -> C:\x with QUARVEL_DRIVES="C=/srv/c", Z:\srv\c\x without. Nothing for a
// relative path, an empty one, or one that no drive holds.
std::optional<std::string> quarantinePath(const std::string& path);

} // namespace quarvel::quarantine
