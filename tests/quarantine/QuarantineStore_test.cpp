#include "platform/FileAttributes.h"
#include "quarantine/QuarantineStore.h"
#include "support/TempDrives.h"

#include <boost/filesystem/exception.hpp>
#include <gtest/gtest.h>
#include <regex>

using namespace quarvel::quarantine;
using quarvel::util::indexFileName;
using quarvel::util::storedFileName;
using quarvel::util::storeFolder;

TEST(QuarantineStore, NamesFollowTheDriveAndTheDigestOfThePathText) {
    EXPECT_EQ(storeFolder("C"), "C:\\.KVXISOLateDrive");
    EXPECT_EQ(indexFileName("C"), "C:\\.KVXISOLateDrive\\KVXISOLateFiles.desc");
    EXPECT_EQ(storedFileName("C:\\t\\a.txt"), "C:\\.KVXISOLateDrive\\324f4364c2e90890.isofile");
    // Another way of writing the same path is another stored file (in the store of drive c).
    EXPECT_EQ(storedFileName("c:\\t\\a.txt"), "c:\\.KVXISOLateDrive\\78bfbde4796c8e22.isofile");
}

TEST(QuarantineStore, ScrambleKeyIsAGuidText) {
    EXPECT_TRUE(std::regex_match(kScrambleKey,
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << kScrambleKey;
}

TEST(QuarantineStore, AFreshStoreIsMarkedAndStaysWritable) {
    TempDrives drives;
    const char c = drives.add();
    const std::string folder = storeFolder(std::string(1, c));
    ensureStoreFolder(folder);
    const auto native = drives.folder(c) / ".KVXISOLateDrive";
    ASSERT_TRUE(std::filesystem::is_directory(native));
    EXPECT_EQ(quarvel::platform::fileAttributes(folder), 0x37u); // a folder: 0x27 recorded
    EXPECT_NO_THROW(TempDrives::write(native / "x.isofile", "x"));
}

TEST(QuarantineStore, AnExistingStoreKeepsItsAttributes) {
    TempDrives drives;
    const char c = drives.add();
    const std::string folder = storeFolder(std::string(1, c));
    std::filesystem::create_directories(drives.folder(c) / ".KVXISOLateDrive");
    ASSERT_TRUE(quarvel::platform::setFileAttributes(folder, quarvel::platform::kAttributeArchive));
    ensureStoreFolder(folder);
    EXPECT_EQ(quarvel::platform::fileAttributes(folder), 0x30u); // a folder: 0x20 recorded
}

TEST(QuarantineStore, AStoreThatCannotBeCreatedRaises) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / ".KVXISOLateDrive", "a file in the way");
    // exists, so nothing is done: the isolate that follows fails to copy instead
    EXPECT_NO_THROW(ensureStoreFolder(storeFolder(std::string(1, c))));
    EXPECT_THROW(ensureStoreFolder(storeFolder("Q")), boost::filesystem::filesystem_error); // no such drive
}
