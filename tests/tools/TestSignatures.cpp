/*
 * Gives the tool tests their signature database by handing the work to shared helpers; only the
 * folder lookup is done here.
 */
#include "TestSignatures.h"

#include "support/TempDir.h"
#include "support/TestSignatures.h"

#include <cstdlib>

namespace quarvel::test {

// The null check comes first because a path cannot be built from a null pointer.
std::filesystem::path testDatabaseFolder() {
    const char* folder = std::getenv("QUARVEL_TEST_DB_DIR");
    return folder == nullptr ? std::filesystem::path() : std::filesystem::path(folder);
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    TempDir::writeFile(path, content);
}

void removeTestSignatures() {
    clearDatabases();
}

void installTestSignatures() {
    clearDatabases();
    addBodySignature(kMarkerName, kMarkerText);
    addHashSignature(kHashedName, kHashedText);
}

} // namespace quarvel::test
