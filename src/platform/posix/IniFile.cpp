// This system has no profile reader of its own: the portable one is it.
#include "platform/IniFile.h"

#include "platform/PortableIniReader.h"

namespace quarvel::platform {

std::string readIniString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize) {
    return readIniStringPortably(file, section, key, defaultValue, bufferSize);
}

} // namespace quarvel::platform
