// A symbolic link read as what it is, its last part not followed: its text, and whether its
// owner is one whose links may be followed (root or the running user, the rule of the kernel's
// protected symlinks). Owner and text come from one opening of the link, so they belong together.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

struct SymbolicLink {
    std::string target; // as written in the link: absolute, or relative to the link's folder
    unsigned owner = 0;
    bool trusted = false; // owned by root or by the running user
};

// The link a path text (drive form or native) names. Nothing, with lastError(), when it is no
// link (EINVAL) or cannot be read (ENOENT, EACCES, ...).
std::optional<SymbolicLink> readSymbolicLink(std::string_view path);

} // namespace quarvel::platform
