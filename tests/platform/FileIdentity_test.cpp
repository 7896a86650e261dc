#include "platform/FileAttributes.h"
#include "platform/FileIdentity.h"
#include "platform/FileRemoval.h"
#include "support/TempDrives.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using quarvel::platform::fileAttributes;
using quarvel::platform::fileIdentity;
using quarvel::platform::kAttributeArchive;
using quarvel::platform::kAttributeReadOnly;
using quarvel::platform::NativePath;
using quarvel::platform::removeFileIfSame;
using quarvel::platform::setFileAttributes;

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
        const auto identity = fileIdentity(NativePath(file.string()));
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

// A read-only file is removed all the same (its attribute cleared by the remove itself), and a
// read-only file put at the path since is left as it was.
TEST(FileIdentity, RemoveFileIfSameRemovesAReadOnlyFile) {
    TempDrives drives;
    const char c = drives.add();
    const auto file = drives.folder(c) / "f";
    TempDrives::write(file, "x");
    const auto identity = fileIdentity(NativePath(file.string()));
    ASSERT_TRUE(identity);
    const std::string text = TempDrives::text(c, "f");
    ASSERT_TRUE(setFileAttributes(text, kAttributeReadOnly | kAttributeArchive));

    std::filesystem::rename(file, drives.folder(c) / "moved");
    TempDrives::write(file, "y");
    ASSERT_TRUE(setFileAttributes(text, kAttributeReadOnly | kAttributeArchive));
    const auto replaced = removeFileIfSame(text, *identity);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().code, EBUSY);
    const auto kept = fileAttributes(text);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept & kAttributeReadOnly, kAttributeReadOnly);

    ASSERT_TRUE(setFileAttributes(text, kAttributeArchive));
    std::filesystem::remove(file);
    std::filesystem::rename(drives.folder(c) / "moved", file);
    const auto removed = removeFileIfSame(text, *identity);
    EXPECT_TRUE(removed) << removed.error().code;
    EXPECT_FALSE(std::filesystem::exists(file));
}
