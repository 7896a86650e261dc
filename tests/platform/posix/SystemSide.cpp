/*
 * Gives the POSIX answers to the platform questions that the Windows file answers too, nearly all
 * as fixed values.
 */
#include "../SystemSide.h"

#include "support/SingleByteLocale.h"

#include <clocale>

namespace quarvel::test {

std::optional<std::string> systemIniReaderCodePage() {
    return std::nullopt; // the portable reader is the only one
}

std::vector<std::string> utf8FormLocales() {
    return {"C", "C.UTF-8"};
}

bool useSingleByteLocale() {
    const auto& name = singleByteLocale();
    // Without a name setlocale is not called; when it succeeds, the whole process keeps the new
    // locale.
    return name && std::setlocale(LC_ALL, name->c_str()) != nullptr;
}

bool newFilesCanBeUnnamed() {
    return true;
}

bool textReadsEndAtCtrlZ() {
    return false;
}

bool heldFoldersCanBeRenamed() {
    return true;
}

} // namespace quarvel::test
