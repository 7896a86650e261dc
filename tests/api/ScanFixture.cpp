/*
 * Loads the shared signatures once per process, before the first test, and turns the
 * callback-based scans into calls that return their results. The signature names are set during
 * that loading, so hashName and bodyName give their real values from the first test on, not during
 * static initialisation.
 */
#include "ScanFixture.h"

#include "support/TestSignatures.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quarvel::test {
namespace {

std::string g_hashName;
std::string g_bodyName;

// Writes the signatures and loads them once for the whole process.
class LoadedEngine : public ::testing::Environment {
public:
    void SetUp() override {
        clearDatabases();
        g_hashName = addHashSignature("Quarvel.Test.Digest", kHashInfected);
        g_bodyName = addBodySignature("Quarvel.Test.Body", kBodyPattern);
        ASSERT_TRUE(Quarvel::init());
    }
};

// Registered during static initialisation, so that it is in place before the tests run; GoogleTest
// takes ownership of the object.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LoadedEngine);

} // namespace

const std::string& hashName() {
    return g_hashName;
}
const std::string& bodyName() {
    return g_bodyName;
}

std::vector<FileResult> scanFileAndWait(const std::string& path) {
    FileScanRecorder scan;
    Quarvel::scanFile(path, scan.callback());
    // A failed wait marks the test as failed, yet the results received so far are still returned.
    EXPECT_TRUE(scan.waitForEnd()) << path;
    return scan.results();
}

std::vector<FolderResult> scanFolderAndWait(const std::string& folder) {
    FolderScanRecorder scan;
    Quarvel::scanFolder(folder, scan.callback());
    EXPECT_TRUE(scan.waitForEnd()) << folder;
    return scan.results();
}

std::vector<std::string> listing(const std::string& nativeFolder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nativeFolder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

} // namespace quarvel::test
