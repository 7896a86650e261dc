// A folder reached by opening the folders of its path one by one from the root, each relative to
// the one before, so that nothing swapped in between a check and a use can move what is written
// into it elsewhere. A link on the way is followed only when root or the running user owns it
// (the rule of the kernel's protected symlinks): another user's link could send our write
// anywhere that user likes.
//   /home/me/d/e  with  d -> /tmp/x  owned by someone else  -> refused, refusedLink "/home/me/d"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quarvel::platform {

class ConfinedFolder {
public:
    enum class Missing { fail, create };

    // Opens the folder a path text names, creating missing folders when asked. Nothing, with
    // lastError(), on failure: ELOOP for a link refused (refusedLink, when given, names it, or
    // for too many links), ENOTDIR where a file stands in the way, ENOENT, EACCES, ...
    static std::optional<ConfinedFolder> open(std::string_view folder, Missing missing,
                                              std::string* refusedLink = nullptr);

    ConfinedFolder(ConfinedFolder&& other) noexcept;
    ConfinedFolder& operator=(ConfinedFolder&& other) noexcept;
    ConfinedFolder(const ConfinedFolder&) = delete;
    ConfinedFolder& operator=(const ConfinedFolder&) = delete;
    ~ConfinedFolder();

    // Takes ownership of a folder descriptor opened some other way (the platform layer's own);
    // its resolved path is unknown (empty).
    static ConfinedFolder adopt(int fd) { return ConfinedFolder(fd, {}); }

    // The native path the walk reached the folder by, links resolved: /srv/c/d for /srv/c/link
    // with link -> d.
    const std::string& resolvedPath() const { return m_resolvedPath; }
    // For the platform layer's own calls relative to the folder.
    int descriptor() const { return m_fd; }

private:
    ConfinedFolder(int fd, std::string resolvedPath) : m_fd(fd), m_resolvedPath(std::move(resolvedPath)) {}
    int m_fd = -1;
    std::string m_resolvedPath;
};

// The first link on the way to a path text's folder that ConfinedFolder::open refuses, as a
// native path; nothing when there is none.
std::optional<std::string> refusedLinkOn(std::string_view path);

} // namespace quarvel::platform
