/*
 * Gives the POSIX answers: no system profile reader, two locales to read under, and a single-byte
 * locale if the host offers one.
 */
#include "../SystemSide.h"

#include "support/SingleByteLocale.h"

#include <clocale>

namespace quarvel::test {

std::optional<std::string> systemProfileString(const std::string&, const std::string&, const std::string&,
                                               const std::string&, std::size_t) {
    return std::nullopt; // the generic reader is the only one
}

std::vector<std::string> utf8FormLocales() {
    return {"C", "C.UTF-8"};
}

bool useSingleByteLocale() {
    // The name is checked before it is dereferenced; setlocale gives null for a locale it cannot
    // set.
    const auto& name = singleByteLocale();
    return name && std::setlocale(LC_ALL, name->c_str()) != nullptr;
}

bool newFilesCanBeUnnamed() {
    return true;
}

} // namespace quarvel::test
