// A program's folder under one of the user's base folders: $VARIABLE/program when the variable
// holds an absolute path, else $HOME/underHome/program (XDG_CACHE_HOME with .cache, say).
#pragma once

#include "platform/Result.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quarvel::platform::posix {

inline Result<std::string> xdgFolder(const char* variable, std::string_view underHome,
                                     std::string_view program) {
    const char* base = std::getenv(variable);
    if (base != nullptr && base[0] == '/') {
        return std::string(base) + "/" + std::string(program);
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        std::string folder(home);
        if (folder.back() != '/') {
            folder.push_back('/');
        }
        return folder + std::string(underHome) + "/" + std::string(program);
    }
    return failure(ENOENT, "getenv", "HOME");
}

} // namespace quarvel::platform::posix
