// The file an isolate copies, opened as a restore reaches its target: folder by folder from the
// root, no other user's link followed, so that the name a deleteSource removes afterwards is the
// one copied, in the folder the walk pinned.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/InputFile.h"
#include "quarantine/StoredPath.h"

#include <memory>
#include <optional>
#include <string>

namespace quarvel::quarantine {

struct IsolateSource {
    platform::ConfinedFolder::Entry named;      // the last part as the path names it, in its folder
    std::unique_ptr<platform::InputFile> input; // open for reading
    std::string resolved;                       // the file read, links resolved
    bool throughLink = false;                   // the last part is a trusted link, read through
};

// Whether a path text holds NUL, which the system would read only up to.
bool holdsNul(const std::string& text);

// The source of a path, walked in the native form the operation holds; a last part that is a link
// of root's or the running user's is read through. The error (EINVAL for a text holding NUL) when
// it cannot be opened.
platform::Result<IsolateSource> openIsolateSource(const StoredPath& path);

} // namespace quarvel::quarantine
