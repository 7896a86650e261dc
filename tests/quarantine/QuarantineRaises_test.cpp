// The exported isolate and restore raise the file-system library's error for a folder that cannot
// be created or queried, and report everything else by their result and errno.
#include "quarvel/Quarvel.h"
#include "support/TempDrives.h"

#include <boost/filesystem/exception.hpp>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(QuarantineRaises, AFolderThatCannotBeCreatedRaisesWithItsPathAndError) {
    TempDrives drives;
    const char c = drives.add();
    const std::string path = std::string(1, c) + ":f.txt"; // no folder part: none to create
    TempDrives::write(drives.folder(c) / "f.txt", "x");
    ASSERT_TRUE(Quarvel::isolateFile(path, "", false));
    try {
        Quarvel::unisolateFile(path);
        ADD_FAILURE() << "the restore did not raise";
    } catch (const boost::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code().value(), EINVAL);
        EXPECT_EQ(error.path1().string(), "");
    }
}

TEST(QuarantineRaises, ARefusalIsAResultNotARaise) {
    TempDrives drives;
    const char c = drives.add();
    EXPECT_FALSE(Quarvel::isolateFile(TempDrives::text(c, "missing.txt"), "", false));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(Quarvel::unisolateFile(TempDrives::text(c, "a\\missing.txt"))); // no store
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
