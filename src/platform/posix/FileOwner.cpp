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

// The status of what stands at a path text, links not followed.
Result<struct stat> standingStatus(std::string_view path, const std::string& native) {
    struct stat status {};
    if (::lstat(native.c_str(), &status) != 0) {
        return errnoFailure("lstat", path);
    }
    return status;
}

} // namespace

Result<StandingEntry> standingEntry(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    const auto standing = standingStatus(path, *native);
    if (!standing) {
        return standing.error();
    }
    const struct stat& status = *standing;
    StandingEntry entry{status.st_uid, S_ISLNK(status.st_mode), S_ISDIR(status.st_mode), {}};
    if (entry.link) {
        std::array<char, PATH_MAX> target{};
        const ssize_t size = ::readlink(native->c_str(), target.data(), target.size() - 1);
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
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    const auto standing = standingStatus(path, *native);
    if (!standing) {
        return standing.error();
    }
    return S_ISDIR(standing->st_mode) && standing->st_uid == ::geteuid();
}

std::string userText(unsigned user) {
    const std::string id = "uid " + std::to_string(user);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return std::string(found->pw_name) + " (" + id + ")";
    }
    return id;
}

} // namespace quarvel::platform
