// A folder reached by opening the folders of its path one by one from the root, each relative to
// the one before, so that nothing swapped in between a check and a use can move what is written
// into it elsewhere. A link on the way is followed only when root or the running user owns it
// (on Windows the running user or the system's own accounts), wherever it stands: another user's
// link could send our write anywhere that user likes. That is stricter than the kernel's
// protected symlinks, which judge only links in sticky world-writable folders and also follow
// one owned by the folder's owner.
//   /home/me/d/e  with  d -> /tmp/x  owned by someone else  -> refused, refusedLink "/home/me/d"
#pragma once

#include "platform/Descriptor.h"
#include "platform/NativePath.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quarvel::platform {

class ConfinedFolder {
public:
    enum class Missing { fail, create };

    // Opens the folder a native path names, creating missing folders when asked. The error on
    // failure: the path's own error when it has none, ELOOP for a link refused
    // (refusedLink, when given, names it, or for too many links), ENOTDIR where a file stands in
    // the way, EINVAL for a path holding NUL, ENAMETOOLONG for a path the system could not name,
    // ENOENT (a relative path included), EACCES, ...
    static Result<ConfinedFolder> open(const NativePath& folder, Missing missing,
                                       std::string* refusedLink = nullptr);

    ConfinedFolder(ConfinedFolder&& other) noexcept = default;
    ConfinedFolder& operator=(ConfinedFolder&& other) noexcept = default;

    // The entry a native path names, as the folder that holds it (walked as open walks) and its
    // name there. A last part that is a link is followed by the same rules when followLink, so
    // that the name is what the path leads to; otherwise it is the link itself. The entry itself
    // may be missing. Fails like open, and with EISDIR for a path that ends in a folder (/, ., ..).
    struct Entry;
    static Result<Entry> openEntry(const NativePath& path, bool followLink,
                                   std::string* refusedLink = nullptr);

    // A folder in this one that the running user alone uses: opened without following a link
    // (ELOOP for one), a folder (ENOTDIR for anything else) owned by the process's effective user
    // (EACCES for another owner), group and others' access taken away. ENOENT when missing.
    Result<ConfinedFolder> openOwnFolder(std::string_view name) const;
    // Creates a folder in this one for the running user alone (mode 0700). The error (EEXIST when
    // something stands there already) when it is not created.
    Result<void> createOwnFolder(std::string_view name) const;
    // Puts the folder's own entries (files linked, renamed or removed in it) on the disk, so that
    // they survive a power cut. The error when the system reports a failure.
    Result<void> flush() const;
    // Whether this folder was removed since it was opened: its name is gone, and only handles
    // opened before reach it.
    bool isRemoved() const;
    // A second handle on the same folder, for an object that takes one of its own.
    Result<ConfinedFolder> duplicate() const;

    // Takes ownership of a folder descriptor opened some other way (the platform layer's own);
    // its resolved path is unknown (empty).
    static ConfinedFolder adopt(int fd) { return ConfinedFolder(fd, {}); }

    // The native path the walk reached the folder by, links resolved: /srv/c/d for /srv/c/link
    // with link -> d.
    const std::string& resolvedPath() const { return m_resolvedPath; }
    // For the platform layer's own calls relative to the folder.
    int descriptor() const { return m_fd.get(); }

private:
    ConfinedFolder(int fd, std::string resolvedPath) : m_fd(fd), m_resolvedPath(std::move(resolvedPath)) {}
    Descriptor m_fd;
    std::string m_resolvedPath;
};

struct ConfinedFolder::Entry {
    ConfinedFolder folder;
    std::string name;
    // The native path of the entry, links on the way resolved.
    std::string resolvedPath() const {
        return folder.resolvedPath() + (folder.resolvedPath() == "/" ? "" : "/") + name;
    }
};

// The first link on the way to a path text's folder that ConfinedFolder::open refuses, as a
// native path; nothing when there is none.
std::optional<std::string> refusedLinkOn(std::string_view path);

} // namespace quarvel::platform
