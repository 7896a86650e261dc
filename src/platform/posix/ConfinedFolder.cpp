#include "platform/ConfinedFolder.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/posix/Descriptor.h"

#include <array>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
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

// The walk; the returned descriptor is the folder's, -1 on failure with lastError() set.
// resolved, when given, receives the path walked, links resolved.
int walk(const std::string& native, ConfinedFolder::Missing missing, std::string* refusedLink,
         std::string* resolved = nullptr) {
    posix::Descriptor fd(openRoot());
    if (!fd.valid()) {
        setLastError(errno);
        return -1;
    }
    const auto fail = [](int error) {
        setLastError(error);
        return -1;
    };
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
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        if (name == ".") {
            continue;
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
                return fail(errno);
            }
            pending.push_front(name); // open what now stands there, by the same rules
            continue;
        }
        struct stat status {};
        if ((error != ELOOP && error != ENOTDIR) ||
            ::fstatat(fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(status.st_mode)) {
            return fail(error);
        }
        if (status.st_uid != 0 && status.st_uid != ::geteuid()) {
            if (refusedLink != nullptr) {
                *refusedLink = walked + name;
            }
            return fail(ELOOP);
        }
        const auto target = readLink(fd.get(), name);
        if (!target || ++links > kMaxLinks) {
            return fail(target ? ELOOP : errno);
        }
        if (target->starts_with('/')) {
            const int root = openRoot();
            if (root < 0) {
                return fail(errno);
            }
            fd.reset(root);
            walked.assign(1, '/'); // assign(const char*) trips a false -Wrestrict in g++ 12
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

} // namespace

std::optional<ConfinedFolder> ConfinedFolder::open(std::string_view folder, Missing missing,
                                                   std::string* refusedLink) {
    const auto native = toNativePath(folder);
    if (!native || !native->starts_with('/')) {
        setLastError(ENOENT);
        return std::nullopt;
    }
    std::string resolved;
    const int fd = walk(*native, missing, refusedLink, &resolved);
    if (fd < 0) {
        return std::nullopt;
    }
    return ConfinedFolder(fd, std::move(resolved));
}

ConfinedFolder::ConfinedFolder(ConfinedFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_resolvedPath(std::move(other.m_resolvedPath)) {}

ConfinedFolder& ConfinedFolder::operator=(ConfinedFolder&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_resolvedPath = std::move(other.m_resolvedPath);
    }
    return *this;
}

ConfinedFolder::~ConfinedFolder() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::optional<std::string> refusedLinkOn(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        return std::nullopt;
    }
    const auto slash = native->find_last_of('/');
    std::string refused;
    const posix::Descriptor folder(walk(native->substr(0, slash == std::string::npos ? 0 : slash),
                                        ConfinedFolder::Missing::fail, &refused));
    if (refused.empty()) {
        return std::nullopt;
    }
    return refused;
}

} // namespace quarvel::platform
