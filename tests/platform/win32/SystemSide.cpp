/*
 * Gives the Windows answers, with the system's own profile API as the reference for the generic
 * reader.
 */
#include "../SystemSide.h"

#include <clocale>
#include <windows.h>

namespace quarvel::test {

std::optional<std::string> systemProfileString(const std::string& file, const std::string& section,
                                               const std::string& key, const std::string& fallback,
                                               std::size_t size) {
    std::string buffer(size + 1, '\0'); // room for the NUL even with a size of 0
    // The count returned leaves out the NUL, so cutting the buffer to it keeps the value alone:
    // with a size of 4, the value "abcdef" gives 3 and "abc".
    const DWORD length = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(),
                                                    buffer.data(), static_cast<DWORD>(size), file.c_str());
    buffer.resize(length);
    return buffer;
}

std::vector<std::string> utf8FormLocales() {
    return {"C"}; // the runtime has no UTF-8 locale
}

bool useSingleByteLocale() {
    return std::setlocale(LC_ALL, ".1252") != nullptr;
}

bool newFilesCanBeUnnamed() {
    return false;
}

} // namespace quarvel::test
