#include "platform/ConfinedFolder.h"

#include "platform/Drives.h"
#include "platform/posix/Descriptor.h"

#include <array>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quarvel::platform {
namespace {

constexpr int kMaxLinks = 40; // as the kernel's own limit

std::deque<std::string> componentsOf(std::string_view path) {
    std::deque<std::string> parts;
    while (!path.empty()) {
        const auto end = std::min(path.find('/'), path.size());
        if (end > 0) {
            parts.emplace_back(path.substr(0, end));
        }
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return parts;
}

int openRoot() {
    return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::optional<std::string> readLink(int folder, const std::string& name) {
    std::array<char, PATH_MAX> target{};
    const ssize_t size = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (size < 0 || static_cast<std::size_t>(size) >= target.size()) {
        return std::nullopt;
    }
    return std::string(target.data(), static_cast<std::size_t>(size));
}

// How the walk treats the last part of the path.
enum class Last {
    folder,       // a folder to open like every other
    entry,        // the entry the path names: not opened, a link there left as it is
    followedEntry // the same, a link there followed by the rules of the folders
};

bool isTrustedOwner(uid_t owner) {
    return owner == 0 || owner == ::geteuid();
}

// The walk; the returned descriptor is the folder's. resolved, when given, receives the path
// walked, links resolved; lastName, for an entry, the entry's name in the returned folder.
Result<int> walk(const std::string& native, ConfinedFolder::Missing missing, std::string* refusedLink,
                 std::string* resolved = nullptr, Last last = Last::folder, std::string* lastName = nullptr) {
    const auto fail = [&native](int error, const char* step) { return failure(error, step, native); };
    const auto failErrno = [&native](const char* step) { return errnoFailure(step, native); };
    if (native.find('\0') != std::string::npos) {
        return fail(EINVAL, "openat"); // the system would read the text only up to it
    }
    if (native.size() >= PATH_MAX) {
        return fail(ENAMETOOLONG, "openat"); // no other program could name it
    }
    posix::Descriptor fd(openRoot());
    if (!fd.valid()) {
        return failErrno("open");
    }
    std::string walked = "/"; // the path as followed so far, for naming a refused link
    const auto enter = [&walked](const std::string& name) {
        if (name == "..") {
            const auto at = walked.find_last_of('/', walked.size() > 1 ? walked.size() - 2 : 0);
            walked.erase(at == std::string::npos ? 1 : at + 1);
        } else {
            walked.append(name).push_back('/'); // append, not +: a false -Wrestrict in g++ 12
        }
    };
    std::deque<std::string> pending = componentsOf(native);
    if (last != Last::folder && (pending.empty() || native.back() == '/')) {
        return fail(EISDIR, "openat");
    }
    int links = 0;
    // A link met on the way: followed only when root or the running user owns it. Its target
    // comes back for its parts to be walked next, from the root when it is absolute.
    const auto follow = [&](const std::string& name, uid_t owner) -> Result<std::string> {
        if (!isTrustedOwner(owner)) {
            if (refusedLink != nullptr) {
                *refusedLink = walked + name;
            }
            return fail(ELOOP, "readlinkat");
        }
        auto target = readLink(fd.get(), name);
        if (!target) {
            return failErrno("readlinkat");
        }
        if (++links > kMaxLinks) {
            return fail(ELOOP, "readlinkat");
        }
        if (target->starts_with('/')) {
            const int root = openRoot();
            if (root < 0) {
                return failErrno("open");
            }
            fd.reset(root);
            walked.assign(1, '/'); // assign(const char*) trips a false -Wrestrict in g++ 12
        }
        return std::move(*target);
    };
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        const bool isLast = pending.empty() && last != Last::folder;
        if (name == "." || (isLast && name == "..")) {
            if (isLast) {
                return fail(EISDIR, "openat");
            }
            continue;
        }
        struct stat status {};
        if (isLast) {
            if (::fstatat(fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) {
                    return failErrno("fstatat");
                }
            } else if (S_ISLNK(status.st_mode) && last == Last::followedEntry) {
                const auto target = follow(name, status.st_uid);
                if (!target) {
                    return target.error();
                }
                auto parts = componentsOf(*target);
                if (parts.empty() || target->back() == '/') {
                    return fail(EISDIR, "openat");
                }
                pending.insert(pending.begin(), parts.begin(), parts.end());
                continue;
            }
            if (lastName != nullptr) {
                *lastName = name;
            }
            break;
        }
        const int next = ::openat(fd.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next >= 0) {
            fd.reset(next);
            enter(name);
            continue;
        }
        const int error = errno;
        if (error == ENOENT && missing == ConfinedFolder::Missing::create) {
            if (::mkdirat(fd.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                return failErrno("mkdirat");
            }
            pending.push_front(name); // open what now stands there, by the same rules
            continue;
        }
        if ((error != ELOOP && error != ENOTDIR) ||
            ::fstatat(fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(status.st_mode)) {
            return fail(error, "openat");
        }
        const auto target = follow(name, status.st_uid);
        if (!target) {
            return target.error();
        }
        auto parts = componentsOf(*target);
        pending.insert(pending.begin(), parts.begin(), parts.end());
    }
    if (resolved != nullptr) {
        if (walked.size() > 1) {
            walked.pop_back();
        }
        *resolved = std::move(walked);
    }
    return fd.release();
}

// A single name in a folder: not empty, no '/', no NUL, not "." or "..".
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Whether the walk can start: a path the conversion gave, and an absolute one.
Result<void> walkable(const NativePath& native) {
    if (!native) {
        return failure(native.error(), "toNativePath");
    }
    if (!native->starts_with('/')) {
        return failure(ENOENT, "openat", *native);
    }
    return {};
}

} // namespace

Result<ConfinedFolder> ConfinedFolder::open(const NativePath& folder, Missing missing,
                                            std::string* refusedLink) {
    if (auto start = walkable(folder); !start) {
        return std::move(start).error();
    }
    std::string resolved;
    const auto fd = walk(*folder, missing, refusedLink, &resolved);
    if (!fd) {
        return fd.error();
    }
    return ConfinedFolder(*fd, std::move(resolved));
}

Result<ConfinedFolder::Entry> ConfinedFolder::openEntry(const NativePath& path, bool followLink,
                                                        std::string* refusedLink) {
    if (auto start = walkable(path); !start) {
        return std::move(start).error();
    }
    std::string resolved;
    std::string name;
    const auto fd = walk(*path, Missing::fail, refusedLink, &resolved,
                         followLink ? Last::followedEntry : Last::entry, &name);
    if (!fd) {
        return fd.error();
    }
    return Entry{ConfinedFolder(*fd, std::move(resolved)), std::move(name)};
}

Result<ConfinedFolder> ConfinedFolder::openOwnFolder(std::string_view name) const {
    if (!isPlainName(name)) {
        return failure(EINVAL, "openat", name);
    }
    const std::string text(name);
    // Not blocking on a pipe that stands there: O_DIRECTORY refuses it before it is opened.
    posix::Descriptor fd(
        ::openat(m_fd.get(), text.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        int error = errno;
        struct stat standing {};
        if (error == ENOTDIR && ::fstatat(m_fd.get(), text.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(standing.st_mode)) {
            error = ELOOP; // a link, whatever it leads to; ENOTDIR stays for a file, a pipe, a device
        }
        return failure(error, "openat", text);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return errnoFailure("fstat", text);
    }
    if (status.st_uid != ::geteuid()) {
        return failure(EACCES, "fstat", text);
    }
    if ((status.st_mode & 077) != 0 && ::fchmod(fd.get(), status.st_mode & 07700) != 0) {
        return errnoFailure("fchmod", text);
    }
    std::string resolved =
        m_resolvedPath.empty() ? std::string() : m_resolvedPath + (m_resolvedPath == "/" ? "" : "/") + text;
    return ConfinedFolder(fd.release(), std::move(resolved));
}

Result<void> ConfinedFolder::createOwnFolder(std::string_view name) const {
    if (!isPlainName(name)) {
        return failure(EINVAL, "mkdirat", name);
    }
    if (::mkdirat(m_fd.get(), std::string(name).c_str(), 0700) != 0) {
        return errnoFailure("mkdirat", name);
    }
    return {};
}

Result<void> ConfinedFolder::flush() const {
    // The walk's handle cannot be flushed itself: the folder opened for reading can.
    const Descriptor fd(::openat(m_fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return errnoFailure("openat", m_resolvedPath);
    }
    if (::fsync(fd.get()) != 0) {
        return errnoFailure("fsync", m_resolvedPath);
    }
    return {};
}

bool ConfinedFolder::isRemoved() const {
    struct stat status {};
    return ::fstat(m_fd.get(), &status) == 0 && status.st_nlink == 0;
}

Result<ConfinedFolder> ConfinedFolder::duplicate() const {
    const int fd = ::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return errnoFailure("fcntl", m_resolvedPath);
    }
    return ConfinedFolder(fd, m_resolvedPath);
}

std::optional<std::string> refusedLinkOn(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const auto slash = native->find_last_of('/');
    std::string refused;
    const auto folder = walk(native->substr(0, slash == std::string::npos ? 0 : slash),
                             ConfinedFolder::Missing::fail, &refused);
    if (folder) {
        closeDescriptor(*folder);
    }
    if (refused.empty()) {
        return std::nullopt;
    }
    return refused;
}

} // namespace quarvel::platform
