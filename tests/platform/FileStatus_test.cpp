/*
 * Checks the modification time that modificationTime reports, in seconds since 1970, against times
 * set beforehand on real files and folders in a temporary folder. The fixture holds the drive
 * variable for the length of a test, and a test that uses drive paths points C at the temporary
 * folder before asking. Paths that cannot be examined must give ENOENT together with the text that
 * was asked for.
 */
#include "platform/FileStatus.h"
#include "support/ScopedEnv.h"
#include "support/SystemCalls.h"
#include "support/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;
using quarvel::platform::modificationTime;

namespace {

class FileStatusTest : public ::testing::Test {
protected:
    // Returns void because ASSERT_TRUE needs it; a failure here leaves this helper, not the test
    // that called it.
    static void setTime(const fs::path& path, std::int64_t seconds) {
        ASSERT_TRUE(quarvel::test::setModificationTime(path, seconds));
    }
    quarvel::test::TempDir temp;
    // Declared after temp, since members are initialised in order and this one reads temp.
    const fs::path dir = temp.path();
    quarvel::test::ScopedEnv drives{"QUARVEL_DRIVES", std::nullopt};
};

TEST_F(FileStatusTest, SecondsSince1970PastThe32BitRange) {
    const fs::path file = dir / "x.ini";
    std::ofstream(file) << "x";
    // Above 2147483647, the largest signed 32-bit value, so a time narrowed to that type would
    // come back different.
    const std::int64_t year2100 = 4102444800;
    setTime(file, year2100);
    EXPECT_EQ(modificationTime(file.string()), year2100);
    setTime(file, 1000);
    EXPECT_EQ(modificationTime(file.string()), 1000);
}

TEST_F(FileStatusTest, DriveFormAndFolders) {
    fs::create_directories(dir / "app");
    std::ofstream(dir / "app" / "x.ini") << "x";
    setTime(dir / "app" / "x.ini", 123456);
    // Set after x.ini was made, because making an entry in a folder changes the folder's own time.
    setTime(dir / "app", 654321);
    drives.set("C=" + dir.string());
    EXPECT_EQ(modificationTime("C:\\app\\x.ini"), 123456);
    EXPECT_EQ(modificationTime("C:/app/x.ini"), 123456);
    EXPECT_EQ(modificationTime("C:\\app"), 654321);
    EXPECT_TRUE(modificationTime("C:\\").has_value());
    EXPECT_TRUE(modificationTime("/").has_value());
}

TEST_F(FileStatusTest, WhatCannotBeExamined) {
    drives.set("C=" + dir.string());
    const std::string missing = (dir / "missing").string();
    const std::string texts[] = {missing, "", "Q:\\x.ini" /* no such drive */,
                                 "C:\\app\\" /* a name ending in a separator */, dir.string() + "/"};
    for (const std::string& text : texts) {
        const auto time = modificationTime(text);
        ASSERT_FALSE(time) << text;
        EXPECT_EQ(time.error().code, ENOENT) << text;
        EXPECT_EQ(time.error().path, text);
    }
}

} // namespace
