/*
 * Finds the home folder from HOME when that is usable, else from the effective user's password
 * entry, else fails with ENOENT.
 */
#include "platform/HomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace quarvel::platform {
namespace {

// An absolute folder other than the root, without the separators it ends in.
bool usable(std::string& folder) {
    // Stops at one character, so "//" shrinks to "/" and is refused below.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return !folder.empty() && folder.front() == '/' && folder != "/";
}

} // namespace

Result<std::string> homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr) {
        if (std::string folder = home; usable(folder)) {
            return folder;
        }
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown user gives 0 with found null, so both are tested. pw_dir points into buffer and
    // is copied out.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        if (std::string folder = found->pw_dir; usable(folder)) {
            return folder;
        }
    }
    return failure(ENOENT, "getpwuid_r");
}

} // namespace quarvel::platform
