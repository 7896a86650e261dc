/*
 * Holds the process-wide helpers of the fuzz targets: a failed check prints its message and
 * aborts, and the locale switch tells on standard error which locale took effect.
 */
#include "FuzzSupport.h"

#include "support/SingleByteLocale.h"
#include "support/TempDir.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace quarvel::fuzz {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz invariant failed: %s\n", what);
        std::abort();
    }
}

const std::filesystem::path& scratchFolder() {
    // Made on the first call and shared by every later one. The abort in require runs no
    // destructors, so a failed invariant leaves the folder on disk.
    static const test::TempDir folder;
    return folder.path();
}

void useSingleByteLocale() {
    const auto& name = test::singleByteLocale();
    if (name && std::setlocale(LC_ALL, name->c_str()) != nullptr) {
        ::setenv("LC_ALL", name->c_str(), 1);
        std::fprintf(stderr, "fuzzing under the locale %s\n", name->c_str());
    } else {
        std::fprintf(stderr, "fuzzing under the C locale (localedef could not build ISO-8859-1)\n");
    }
}

} // namespace quarvel::fuzz
