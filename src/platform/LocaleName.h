// Locale names as the C library of this system takes them.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::platform {

// The name to give setlocale for a locale name of the host system's form. ".ACP" and ".OCP"
// (the system's own code page) select the environment's locale (""); ".UTF8" and ".UTF-8" a
// UTF-8 locale; every other name is used unchanged.
std::string nativeLocaleName(std::string_view name);

} // namespace quarvel::platform
