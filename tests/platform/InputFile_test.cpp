/*
 * Tests reading a file's raw bytes and the refusal to open what is not a regular file. Opening
 * happens in the constructor, so a test asks isOpen first and then either reads or looks at
 * openError. The notFound answer separates a missing path from one that exists but cannot be used.
 */
#include "platform/InputFile.h"
#include "support/TempDrives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using quarvel::platform::InputFile;

TEST(InputFile, ReadsRawBytesToTheEnd) {
    TempDrives drives;
    const char c = drives.add();
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    TempDrives::write(drives.folder(c) / "f", std::string("a\r\nb\0c", 6));
    InputFile file(TempDrives::text(c, "f"));
    ASSERT_TRUE(file.isOpen());
    char buffer[16];
    EXPECT_EQ(file.read(buffer, sizeof buffer), 6u);
    EXPECT_EQ(std::string(buffer, 6), std::string("a\r\nb\0c", 6));
    // The end of the file is a successful read of 0 bytes, not an error.
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0u);
}

TEST(InputFile, FoldersAndMissingFilesDoNotOpen) {
    TempDrives drives;
    const char c = drives.add();
    InputFile folder(TempDrives::text(c, ""));
    EXPECT_FALSE(folder.isOpen());
    EXPECT_FALSE(folder.openError().notFound());
    for (const char* missing : {"Q:\\x", "\\\\server\\share\\x"}) {
        InputFile file(missing);
        EXPECT_FALSE(file.isOpen());
        EXPECT_TRUE(file.openError().notFound()) << missing;
    }
    InputFile file(TempDrives::text(c, "none"));
    EXPECT_TRUE(file.openError().notFound());
    // A missing parent folder counts as not found, just like a missing file.
    InputFile under(TempDrives::text(c, "none\\x"));
    EXPECT_TRUE(under.openError().notFound());
}

TEST(InputFile, AReadErrorIsNotTheEnd) {
    // Offset 0 of a process's memory is never mapped: reading it fails with an I/O error.
    InputFile file("/proc/self/mem");
    ASSERT_TRUE(file.isOpen());
    char buffer[16];
    const auto read = file.read(buffer, sizeof buffer);
    // A caller that took this failure for 0 bytes would treat a broken read as a complete file.
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().code, 0);
}

TEST(InputFile, OnlyRegularFilesOpen) {
    TempDrives drives;
    const char c = drives.add();
    ASSERT_EQ(::mkfifo((drives.folder(c) / "pipe").c_str(), 0600), 0);
    // A pipe without writer would block the opening; a device like /dev/zero never ends.
    for (const std::string& path : {TempDrives::text(c, "pipe"), std::string("/dev/zero")}) {
        InputFile file(path);
        EXPECT_FALSE(file.isOpen()) << path;
        EXPECT_FALSE(file.openError().notFound()) << path;
    }
}
