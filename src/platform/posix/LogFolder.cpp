#include "platform/LogFolder.h"

#include "platform/posix/XdgFolder.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

// The folder or something below it, at a component boundary: /usr/lib covers /usr/lib64 and
// /usr/lib/x86_64-linux-gnu, /usr/bin does not cover /usr/bin2.
bool under(std::string_view folder, std::string_view root, bool anySuffix) {
    if (!folder.starts_with(root)) {
        return false;
    }
    const std::string_view rest = folder.substr(root.size());
    if (rest.empty() || rest.front() == '/') {
        return true;
    }
    if (!anySuffix) {
        return false;
    }
    const auto slash = rest.find('/');
    return slash == std::string_view::npos || slash > 0;
}

bool isSystemFolder(std::string_view folder) {
    constexpr std::array exact{"/bin",           "/sbin",           "/usr/bin",   "/usr/sbin",
                               "/usr/local/bin", "/usr/local/sbin", "/usr/games", "/usr/libexec"};
    constexpr std::array libraries{"/lib", "/usr/lib", "/usr/local/lib"}; // lib, lib64, lib32, libx32
    for (const std::string_view root : exact) {
        if (under(folder, root, false)) {
            return true;
        }
    }
    for (const std::string_view root : libraries) {
        if (under(folder, root, true)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool mayWriteBesideProgram(std::string_view nativeFolder) {
    std::string folder(nativeFolder);
    // A lone "/" is kept, since stripping it would leave an empty name: "/opt/app//" becomes
    // "/opt/app".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    // System folders are matched by text against absolute roots, so a relative name is refused
    // before it could slip past them.
    if (folder.empty() || folder.front() != '/' || isSystemFolder(folder)) {
        return false;
    }
    // As the effective user, the one whose rights creating the log will use.
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Result<std::string> programLogFolder(std::string_view program) {
    if (::geteuid() == 0) {
        return "/var/log/" + std::string(program);
    }
    return posix::xdgFolder("XDG_STATE_HOME", ".local/state", program);
}

} // namespace quarvel::platform
