#include "platform/FileStatus.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using quarvel::platform::modificationTime;

namespace {

class FileStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "status_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        ::unsetenv("QUARVEL_DRIVES");
        fs::remove_all(dir);
    }
    static void setTime(const fs::path& path, std::int64_t seconds) {
        const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    fs::path dir;
};

TEST_F(FileStatusTest, SecondsSince1970PastThe32BitRange) {
    const fs::path file = dir / "x.ini";
    std::ofstream(file) << "x";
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
    setTime(dir / "app", 654321);
    ::setenv("QUARVEL_DRIVES", ("C=" + dir.string()).c_str(), 1);
    EXPECT_EQ(modificationTime("C:\\app\\x.ini"), 123456);
    EXPECT_EQ(modificationTime("C:/app/x.ini"), 123456);
    EXPECT_EQ(modificationTime("C:\\app"), 654321);
    EXPECT_TRUE(modificationTime("C:\\").has_value());
    EXPECT_TRUE(modificationTime("/").has_value());
}

TEST_F(FileStatusTest, WhatCannotBeExamined) {
    ::setenv("QUARVEL_DRIVES", ("C=" + dir.string()).c_str(), 1);
    EXPECT_FALSE(modificationTime((dir / "missing").string()));
    EXPECT_FALSE(modificationTime(""));
    EXPECT_FALSE(modificationTime("Q:\\x.ini")); // no such drive
    EXPECT_FALSE(modificationTime("C:\\app\\")); // a name ending in a separator
    EXPECT_FALSE(modificationTime(dir.string() + "/"));
}

} // namespace
