// The system's profile reader, called as it is: its rules, its folder for bare names, its
// conversion of marked files to the ANSI code page.
#include "platform/IniFile.h"

#include <algorithm>
#include <windows.h>

namespace quarvel::platform {
namespace {

// The text the reader takes: a C string, which ends at the first NUL.
std::string cString(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

// Most values fit this; a larger buffer is only taken for a value that may have been cut.
constexpr std::size_t kFirstBuffer = 1024;

} // namespace

std::string readIniString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize) {
    const std::size_t limit = std::min<std::size_t>(bufferSize, MAXDWORD);
    if (file.find('\0') != std::string_view::npos) {
        // The system would read the name only up to the NUL, which is another file: this one
        // cannot be opened, so the default comes back as given, less its trailing spaces.
        std::string fallback = cString(defaultValue);
        fallback.erase(fallback.find_last_not_of(' ') + 1);
        fallback.resize(std::min(fallback.size(), limit == 0 ? 0 : limit - 1));
        return fallback;
    }
    const std::string fileName(file);
    const std::string sectionName = cString(section);
    const std::string keyName = cString(key);
    const std::string fallback = cString(defaultValue);
    std::string buffer;
    for (std::size_t size = std::min(limit, kFirstBuffer); size > 0; size = std::min(limit, size * 2)) {
        buffer.assign(size, '\0');
        const DWORD length =
            ::GetPrivateProfileStringA(sectionName.c_str(), keyName.c_str(), fallback.c_str(), buffer.data(),
                                       static_cast<DWORD>(size), fileName.c_str());
        buffer.resize(length);
        // A cut value fills the buffer but for its NUL (and one byte more where the cut would
        // split a double-byte character); anything shorter is the whole value.
        if (size == limit || length + 2 < size) {
            break;
        }
    }
    return buffer; // nothing for a size of 0: the system writes nothing into no buffer
}

} // namespace quarvel::platform
