/*
 * Translates code page locale names: four exact UTF-8 spellings become C.UTF-8, .ACP and .OCP
 * become empty, other names pass unchanged.
 */
#include "platform/LocaleName.h"

namespace quarvel::platform {

std::string nativeLocaleName(std::string_view name) {
    if (name == ".ACP" || name == ".OCP") {
        return {};
    }
    if (name == ".UTF8" || name == ".UTF-8" || name == ".utf8" || name == ".utf-8") {
        return "C.UTF-8";
    }
    return std::string(name);
}

} // namespace quarvel::platform
