#include "platform/FileAttributes.h"
#include "quarantine/QuarantineStore.h"
#include "support/SystemCalls.h"
#include "support/TempDrives.h"

#include <functional>
#include <gtest/gtest.h>
#include <regex>

using namespace quarvel::quarantine;
using quarvel::util::indexFileName;
using quarvel::util::storedFileName;
using quarvel::util::storeFolder;

TEST(QuarantineStore, NamesFollowTheDriveAndTheDigestOfThePathText) {
    EXPECT_EQ(storeFolder("C"), "C:\\.KVXISOLateDrive");
    EXPECT_EQ(indexFileName("C"), "C:\\.KVXISOLateDrive\\KVXISOLateFiles.desc");
    // The 16 hex digits come from the path text, and restore looks a copy up by them: another
    // digest would leave files already stored unfindable.
    EXPECT_EQ(storedFileName("C:\\t\\a.txt"), "C:\\.KVXISOLateDrive\\324f4364c2e90890.isofile");
    // Another way of writing the same path is another stored file (in the store of drive c).
    EXPECT_EQ(storedFileName("c:\\t\\a.txt"), "c:\\.KVXISOLateDrive\\78bfbde4796c8e22.isofile");
}

TEST(QuarantineStore, ScrambleKeyIsAGuidText) {
    EXPECT_TRUE(std::regex_match(kScrambleKey,
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << kScrambleKey;
}

TEST(QuarantineStore, AFreshStoreIsMarkedAndItsOwnersAlone) {
    TempDrives drives;
    const char c = drives.add();
    const std::string folder = storeFolder(std::string(1, c));
    ASSERT_TRUE(openStore(std::string(1, c), StoreUse::create));
    const auto native = drives.folder(c) / ".KVXISOLateDrive";
    ASSERT_TRUE(std::filesystem::is_directory(native));
    EXPECT_EQ(quarvel::platform::fileAttributes(folder),
              quarvel::test::folderAttributesReported(native, 0x27u));
    EXPECT_TRUE(quarvel::test::folderAccessIsOwnersAlone(native));
    EXPECT_NO_THROW(TempDrives::write(native / "x.isofile", "x"));
}

TEST(QuarantineStore, AnExistingStoreKeepsItsAttributesAndLosesOthersAccess) {
    TempDrives drives;
    const char c = drives.add();
    const std::string folder = storeFolder(std::string(1, c));
    const auto native = drives.folder(c) / ".KVXISOLateDrive";
    std::filesystem::create_directories(native);
    quarvel::test::openFolderToEveryone(native);
    ASSERT_FALSE(quarvel::test::folderAccessIsOwnersAlone(native));
    ASSERT_TRUE(quarvel::platform::setFileAttributes(folder, quarvel::platform::kAttributeArchive));
    ASSERT_TRUE(openStore(std::string(1, c), StoreUse::create));
    EXPECT_EQ(quarvel::platform::fileAttributes(folder),
              quarvel::test::folderAttributesReported(native, 0x20u));
    EXPECT_TRUE(quarvel::test::folderAccessIsOwnersAlone(native));
}

TEST(QuarantineStore, AMissingStoreIsNothingUnlessCreatedAndAMissingDriveIsAFolderFailure) {
    TempDrives drives;
    const char c = drives.add();
    const auto missing = openStore(std::string(1, c), StoreUse::existing);
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().raised);
    EXPECT_EQ(missing.error().error.code, ENOENT);
    EXPECT_FALSE(std::filesystem::exists(drives.folder(c) / ".KVXISOLateDrive"));
    const auto noDrive = openStore("Q", StoreUse::create); // a folder that cannot be created
    ASSERT_FALSE(noDrive);
    ASSERT_TRUE(noDrive.error().raised);
    EXPECT_EQ(noDrive.error().error.path, "Q:\\.KVXISOLateDrive");
    EXPECT_EQ(noDrive.error().error.code, ENOENT);
}
