#include "platform/FileIdentity.h"
#include "support/TempDrives.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using quarvel::platform::fileIdentity;
using quarvel::platform::removeFileIfSame;

namespace {

std::size_t openDescriptors() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

} // namespace

// Small and large files alike (a large one is freed off the caller's path): the name goes at
// once, the file only when it is still the one expected, and no descriptor stays open.
TEST(FileIdentity, RemoveFileIfSameRemovesOnlyTheFileExpected) {
    for (const std::size_t size : {std::size_t{5}, std::size_t{3 << 20}}) {
        TempDrives drives;
        const char c = drives.add();
        const auto file = drives.folder(c) / "f";
        TempDrives::write(file, std::string(size, 'x'));
        const auto identity = fileIdentity(file.string());
        ASSERT_TRUE(identity);
        const std::size_t descriptors = openDescriptors();

        // Another file put at the path since is left alone.
        std::filesystem::rename(file, drives.folder(c) / "moved");
        TempDrives::write(file, std::string(size, 'y'));
        const auto replaced = removeFileIfSame(TempDrives::text(c, "f"), *identity);
        ASSERT_FALSE(replaced) << size;
        EXPECT_EQ(replaced.error().code, EBUSY);
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(openDescriptors(), descriptors);

        std::filesystem::rename(drives.folder(c) / "moved", file);
        EXPECT_TRUE(removeFileIfSame(TempDrives::text(c, "f"), *identity)) << size;
        EXPECT_FALSE(std::filesystem::exists(file));
        for (int i = 0; i < 500 && openDescriptors() > descriptors; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(openDescriptors(), descriptors) << size;

        const auto gone = removeFileIfSame(TempDrives::text(c, "f"), *identity);
        ASSERT_FALSE(gone);
        EXPECT_EQ(gone.error().code, ENOENT);
    }
}
