/*
 * Lines of signature text are appended to database files in a folder named by the environment, and
 * the name to expect in the engine's report is handed back. Both signature functions go through
 * one append helper, which asks testDatabaseDir for the folder and so throws when the variable is
 * unset or empty. Lines add up from call to call until clearDatabases runs, which is why
 * installTestSignatures clears first.
 */
#include "support/TestSignatures.h"

#include "support/Md5.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace quarvel::test {
namespace {

void appendLine(std::string_view fileName, const std::string& line) {
    const std::filesystem::path file = std::filesystem::path(testDatabaseDir()) / fileName;
    std::ofstream out(file, std::ios::app);
    out << line << '\n';
    // Flushing before the check brings out write errors that buffering would hide; a file that
    // could not be opened fails here too.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string reportedName(std::string_view name) {
    return std::string(name) + ".UNOFFICIAL";
}

} // namespace

bool underTestDatabase() {
    const char* folder = std::getenv("QUARVEL_TEST_DB_DIR");
    return folder != nullptr && *folder != '\0';
}

std::string testDatabaseDir() {
    const char* folder = std::getenv("QUARVEL_TEST_DB_DIR");
    if (!underTestDatabase()) {
        throw std::runtime_error(
            "QUARVEL_TEST_DB_DIR is not set: run the suite under tests/scripts/with-test-db");
    }
    return folder;
}

std::string addHashSignature(std::string_view name, std::string_view content) {
    // The content "abc" gives its digest, then 3, then the name, parted by colons.
    appendLine("tests.hdb", md5Hex(content) + ":" + std::to_string(content.size()) + ":" + std::string(name));
    return reportedName(name);
}

std::string addBodySignature(std::string_view name, std::string_view pattern) {
    // name:target type (0 = any file):offset (* = anywhere):hex bytes
    appendLine("tests.ndb", std::string(name) + ":0:*:" + hexText(pattern));
    return reportedName(name);
}

void addBrokenDatabase() {
    appendLine("broken.ndb", "this line is no signature");
}

void clearDatabases() {
    // Entries go one by one and the folder itself stays.
    for (const auto& entry : std::filesystem::directory_iterator(testDatabaseDir())) {
        std::filesystem::remove_all(entry.path());
    }
}

void installTestSignatures() {
    clearDatabases();
    addBodySignature(kMarkerName, kMarkerText);
    addHashSignature(kHashedName, kHashedText);
}

} // namespace quarvel::test
