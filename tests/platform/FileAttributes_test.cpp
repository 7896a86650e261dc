/*
 * Checks the attribute query and setter against real files and folders on a temporary drive. A
 * missing file must give ENOENT from both calls, and the query's error must carry the text it was
 * given. Entries that exist are then queried with and without a recorded value, since the two take
 * different answers.
 */
#include "platform/FileAttributes.h"
#include "support/SystemCalls.h"
#include "support/TempDrives.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

using namespace quarvel::platform;

TEST(FileAttributes, FailureIsReportedWhereNothingCanBeRecorded) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "plain", "x");
    const std::string missing = TempDrives::text(c, "missing");
    const auto none = fileAttributes(missing);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, ENOENT);
    EXPECT_EQ(none.error().path, missing);
    for (const std::string& text : {missing, std::string("Q:\\no\\such\\drive")}) {
        const auto set = setFileAttributes(text, kAttributeHidden);
        ASSERT_FALSE(set) << text;
        EXPECT_EQ(set.error().code, ENOENT) << text;
    }
}

// What the attribute query reports for files and folders, with and without recorded attributes.
TEST(FileAttributes, AreReportedAsTheAttributeQueryReportsThem) {
    TempDrives drives;
    const char c = drives.add();
    struct Row {
        const char* what;
        bool folder;
        std::optional<std::uint32_t> recorded; // set first, when given
        std::uint32_t reported;
    };
    // With nothing recorded there is still an answer: archive for a file, directory for a folder.
    // In the numbers 0x01 is read-only, 0x02 hidden, 0x04 system and 0x20 archive, so 0x26 is the
    // last three.
    const Row rows[] = {
        {"a plain file", false, std::nullopt, kAttributeArchive},
        {"a plain folder", true, std::nullopt, kAttributeDirectory},
        {"hidden, system and archive", false, 0x26u, 0x26u},
        {"read-only and archive", false, 0x21u, 0x21u},
        {"all four", false, 0x27u, 0x27u},
        {"a folder with all four", true, 0x27u,
         quarvel::test::folderAttributesReported("a folder with all four", 0x27u)},
        {"a hidden folder", true, 0x02u, quarvel::test::folderAttributesReported("a hidden folder", 0x02u)},
    };
    for (const Row& row : rows) {
        // The label is also the entry's name on disk, so labels must differ and hold no separator
        // or trailing dot.
        const auto native = drives.folder(c) / row.what;
        if (row.folder) {
            std::filesystem::create_directory(native);
        } else {
            TempDrives::write(native, "x");
        }
        const std::string text = TempDrives::text(c, row.what);
        if (row.recorded) {
            ASSERT_TRUE(setFileAttributes(text, *row.recorded)) << row.what;
        }
        EXPECT_EQ(fileAttributes(text), row.reported) << row.what;
    }
}
