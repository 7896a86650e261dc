#include "platform/AtomicFile.h"
#include "support/TempDrives.h"

#include <gtest/gtest.h>

using quarvel::platform::AtomicFile;
using quarvel::platform::kTemporaryNamePrefix;

TEST(AtomicFile, TheTargetChangesOnlyOnCommit) {
    TempDrives drives;
    const char c = drives.add();
    const auto target = drives.folder(c) / "target";
    TempDrives::write(target, "old");
    {
        AtomicFile file(TempDrives::text(c, "target"));
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write("new", 3));
        // The new file has no name until commit (a kill now leaves nothing behind).
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.folder(c)), {}), 1);
        EXPECT_EQ(TempDrives::read(target), "old");
    } // dropped without commit
    EXPECT_EQ(TempDrives::read(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.folder(c)), {}), 1);

    AtomicFile file(TempDrives::text(c, "target"));
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(TempDrives::read(target), "new");
    EXPECT_FALSE(file.commit()); // once only
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.folder(c)), {}), 1);
}

TEST(AtomicFile, ALinkAtTheTargetIsReplacedNotFollowed) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "elsewhere", "keep");
    std::filesystem::create_symlink(drives.folder(c) / "elsewhere", drives.folder(c) / "target");
    AtomicFile file(TempDrives::text(c, "target"));
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit());
    EXPECT_FALSE(std::filesystem::is_symlink(drives.folder(c) / "target"));
    EXPECT_EQ(TempDrives::read(drives.folder(c) / "target"), "new");
    EXPECT_EQ(TempDrives::read(drives.folder(c) / "elsewhere"), "keep");
}

TEST(AtomicFile, ATargetThatCannotBeCreatedFailsEveryStep) {
    for (const char* target : {"Q:\\no\\drive", "/proc/self/none", "/nonexistent-folder/f"}) {
        AtomicFile file(target);
        EXPECT_FALSE(file.isOpen()) << target;
        EXPECT_FALSE(file.write("x", 1));
        EXPECT_FALSE(file.commit());
    }
}
