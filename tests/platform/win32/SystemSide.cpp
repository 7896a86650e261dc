/*
 * Holds the Windows answers, fixed except for the code page, which is asked of the system on each
 * call.
 */
#include "../SystemSide.h"

#include <clocale>
#include <windows.h>

namespace quarvel::test {

std::optional<std::string> systemIniReaderCodePage() {
    // A code page of 1252 gives ".1252", the form setlocale takes too.
    return "." + std::to_string(::GetACP());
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

bool textReadsEndAtCtrlZ() {
    return true;
}

bool heldFoldersCanBeRenamed() {
    return false;
}

} // namespace quarvel::test
