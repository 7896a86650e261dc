// Who owns what stands at a path, for saying why a folder of someone else is not used.
#pragma once

#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

struct StandingEntry {
    unsigned owner = 0;
    bool link = false;    // a symbolic link (linkTarget is where it points)
    bool folder = false;  // a real folder
    bool regular = false; // a regular file
    bool sticky = false;  // a folder whose entries only their owners may remove or replace
    std::string linkTarget;
};

// What stands at a path text, the last part itself (a link is not followed). An error when
// nothing does or it cannot be queried.
Result<StandingEntry> standingEntry(std::string_view path);

// The effective user of the process.
unsigned effectiveUser();

// The effective user of the process as text, the form a user's own store is named by: the uid
// in decimal ("1000"), or on Windows the token user's SID ("S-1-5-21-..."). An error when it
// cannot be read.
Result<std::string> effectiveUserId();

// Whether what stands at a path text is a real folder (no link) owned by the process's effective
// user (on Windows: the token's user). An error when nothing stands there or it cannot be queried.
Result<bool> isOwnFolder(std::string_view path);

// A user's name as the system's user database has it, "uid N" when it has none:
// "alice (uid 1000)".
std::string userText(unsigned user);

} // namespace quarvel::platform
