#include "platform/FileOwner.h"

#include "platform/Drives.h"

#include <array>
#include <cerrno>
#include <climits>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarvel::platform {

namespace {

// What stands at a path text, links not followed: its native path and its status.
struct Standing {
    std::string native;
    struct stat status {};
};

Result<Standing> standingAt(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    Standing standing{std::move(*native)};
    if (::lstat(standing.native.c_str(), &standing.status) != 0) {
        return errnoFailure("lstat", path);
    }
    return standing;
}

} // namespace

Result<StandingEntry> standingEntry(std::string_view path) {
    const auto standing = standingAt(path);
    if (!standing) {
        return standing.error();
    }
    const struct stat& status = standing->status;
    StandingEntry entry{.owner = status.st_uid,
                        .link = S_ISLNK(status.st_mode),
                        .folder = S_ISDIR(status.st_mode),
                        .regular = S_ISREG(status.st_mode),
                        .sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0,
                        .linkTarget = {}};
    if (entry.link) {
        std::array<char, PATH_MAX> target{};
        const ssize_t size = ::readlink(standing->native.c_str(), target.data(), target.size() - 1);
        if (size > 0) {
            entry.linkTarget.assign(target.data(), static_cast<std::size_t>(size));
        }
    }
    return entry;
}

unsigned effectiveUser() {
    return ::geteuid();
}

Result<std::string> effectiveUserId() {
    return std::to_string(::geteuid());
}

Result<bool> isOwnFolder(std::string_view path) {
    const auto standing = standingAt(path);
    if (!standing) {
        return standing.error();
    }
    return S_ISDIR(standing->status.st_mode) && standing->status.st_uid == ::geteuid();
}

std::string userText(unsigned user) {
    const std::string id = "uid " + std::to_string(user);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown user also gives 0, but with found null. User 0 named root becomes "root (uid 0)";
    // without an entry the text is "uid 0".
    if (::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return std::string(found->pw_name) + " (" + id + ")";
    }
    return id;
}

} // namespace quarvel::platform
