// Drive-form paths on both systems: what a text names, checked by reading real files through it
// (posix/ maps a drive to a folder and resolves the text itself; Windows resolves it).
#include "platform/Drives.h"
#include "platform/TextFile.h"
#include "support/TempDrives.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using quarvel::platform::joinPath;

TEST(DrivePaths, TextsReachTheFilesTheyName) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "dir" / "file.txt", "file");
    TempDrives::write(drives.folder(c) / "top.txt", "top");
    std::filesystem::create_directories(drives.folder(c) / "dir" / "sub");
    const std::string lower(1, static_cast<char>(c - 'A' + 'a'));
    const char missing = c == 'Q' ? 'R' : 'Q'; // a drive nobody maps
    struct Row {
        std::string text; // after the drive's letter
        std::optional<std::string> content;
    };
    const Row rows[] = {
        {":\\dir\\file.txt", "file"},
        {":/dir/file.txt", "file"},
        {":\\dir\\\\file.txt", "file"}, // runs of separators are one
        {":/dir//sub\\..\\file.txt", "file"},
        {":\\dir\\.\\file.txt", "file"},
        // ".." never climbs above the drive's root.
        {":\\..\\top.txt", "top"},
        {":\\dir\\..\\..\\..\\top.txt", "top"},
        // The last name loses its trailing dots and spaces.
        {":\\dir\\file.txt.", "file"},
        {":\\dir\\file.txt. .", "file"},
        {":\\dir\\file.txt  ", "file"},
        // A name on the way loses one trailing dot and keeps its spaces; "..." is ".." then,
        // which names no entry.
        {":\\dir.\\file.txt", "file"},
        {":\\dir\\sub.\\..\\file.txt", "file"},
        {":\\dir..\\file.txt", std::nullopt},
        {":\\dir \\file.txt", std::nullopt},
        {":\\dir\\...\\file.txt", std::nullopt},
        // "." and ".." go in the text, before anything is looked up: after a file's name too.
        {":\\dir\\file.txt\\.", "file"},
        {":\\dir\\file.txt\\..\\file.txt", "file"},
        {":\\dir\\file.txt\\", std::nullopt}, // a file is no folder
        {":\\dir\\missing.txt", std::nullopt},
        {":\\dir\\sub", std::nullopt}, // a folder has no content to read
    };
    for (const Row& row : rows) {
        for (const std::string& letter : {std::string(1, c), lower}) {
            const std::string text = letter + row.text;
            const auto read = quarvel::platform::readFileBytes(text);
            EXPECT_EQ(read ? std::optional<std::string>(*read) : std::nullopt, row.content) << text;
        }
    }
    for (const std::string& text :
         {std::string(1, missing) + ":\\top.txt", std::string("\\\\server\\share\\top.txt")}) {
        const auto read = quarvel::platform::readFileBytes(text);
        ASSERT_FALSE(read) << text;
        EXPECT_EQ(read.error().code, ENOENT) << text;
    }
}

TEST(JoinPath, SeparatorFollowsTheFolderForm) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
        const char* joinedWhereBackslashSeparates = nullptr; // where that differs
    };
    const Case cases[] = {
        {"C:\\a", "x", "C:\\a\\x"},
        {"C:\\a\\", "x", "C:\\a\\x"},
        {"C:\\a/", "x", "C:\\a/x"},
        {"C:", "x", "C:x"},
        {"/tmp", "x", "/tmp/x"},
        {"/tmp/", "x", "/tmp/x"},
        {"rel", "x", "rel/x"},
        {"", "x", "x"},
        // A native name joined to a drive-form folder takes its exact drive form; where the
        // backslash separates names natively, "b\c" is two names already.
        {"C:\\a", "b\\c",
         "C:\\a\\b\xef\x81\x9c"
         "c",
         "C:\\a\\b\\c"},
        {"/tmp", "b\\c", "/tmp/b\\c"},
    };
    for (const auto& c : cases) {
        const bool backslashSeparates = quarvel::platform::isNativeSeparator('\\');
        const char* joined = backslashSeparates && c.joinedWhereBackslashSeparates
                                 ? c.joinedWhereBackslashSeparates
                                 : c.joined;
        EXPECT_EQ(joinPath(c.folder, c.name), joined) << c.folder << " + " << c.name;
    }
}

} // namespace
