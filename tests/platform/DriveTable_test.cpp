// The drive table of posix/: drive letters mapped to any folder through QUARVEL_DRIVES, both ways.
#include "platform/Drives.h"
#include "support/ScopedEnv.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using quarvel::platform::toDriveForm;
using quarvel::platform::toNativePath;

namespace {
// What toNativePath gives, nothing when it fails.
std::optional<std::string> nativeOf(std::string_view text) {
    auto native = toNativePath(text);
    return native ? std::optional<std::string>(std::move(*native)) : std::nullopt;
}
} // namespace

// Sets QUARVEL_DRIVES for one test and restores what was there.
class DriveTable : public ::testing::Test {
protected:
    void use(const char* table) const { m_drives.set(table); }
    void unset() const { m_drives.set(std::nullopt); }

private:
    quarvel::test::ScopedEnv m_drives{"QUARVEL_DRIVES", std::nullopt};
};

struct NativeCase {
    const char* text;
    std::optional<std::string> native;
};

TEST_F(DriveTable, DriveFormTextsBecomeNativePaths) {
    use("C=/srv/c;d=/mnt/d/;E = /e ");
    const NativeCase cases[] = {
        {"C:\\dir\\file.txt", "/srv/c/dir/file.txt"},
        {"c:/dir/file.txt", "/srv/c/dir/file.txt"}, // letters fold case, both separators
        {"C:\\a\\\\b//c\\", "/srv/c/a/b/c/"},       // runs of separators collapse
        {"C:\\", "/srv/c/"},
        {"C:", "/srv/c"},
        {"D:\\x", "/mnt/d/x"},                  // trailing '/' of a root is dropped
        {"Z:\\etc\\hosts", "/etc/hosts"},       // Z is / unless mapped
        {"Q:\\nowhere", std::nullopt},          // not in the table: not found
        {"\\\\server\\share\\f", std::nullopt}, // network names are not found
        {"/native/path", "/native/path"},       // anything else is used unchanged
        {"relative\\name", "relative\\name"},
        {"C:\\Dir With Space\\\xc3\xa9.txt", "/srv/c/Dir With Space/\xc3\xa9.txt"},
        // "." and ".." are resolved in the text and never climb above the drive's root.
        {"C:\\..\\x", "/srv/c/x"},
        {"C:\\a\\..\\..\\..\\b", "/srv/c/b"},
        {"C:\\a\\.\\b\\..\\c", "/srv/c/a/c"},
        {"C:\\a\\..", "/srv/c"},
        {"Z:\\..\\etc", "/etc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nativeOf(c.text), c.native) << c.text;
        // What names nothing says so the way every platform call does.
        const auto native = toNativePath(c.text);
        if (!c.native) {
            ASSERT_FALSE(native) << c.text;
            EXPECT_EQ(native.error().code, ENOENT) << c.text;
            EXPECT_EQ(native.error().path, c.text);
        }
    }
    EXPECT_EQ(nativeOf("E:\\f"), "/e/f") << "blanks around an entry are ignored";
}

TEST_F(DriveTable, ZCanBeRemappedAndMalformedEntriesAreIgnored) {
    use("Z=/tmp/z;CC=/x;=/y;K=relative;;");
    EXPECT_EQ(nativeOf("Z:\\a"), "/tmp/z/a");
    EXPECT_EQ(nativeOf("K:\\a"), std::nullopt);
    EXPECT_EQ(toDriveForm("/etc/hosts"), std::nullopt) << "no drive covers /";
}

TEST_F(DriveTable, NativePathsTakeTheLongestMatchingRoot) {
    use("C=/srv/c;D=/srv/c/deep");
    const NativeCase cases[] = {
        {"/srv/c/a/b.txt", "C:\\a\\b.txt"},
        {"/srv/c/deep/x", "D:\\x"},
        {"/srv/c/deeper/x", "C:\\deeper\\x"}, // prefix only at a component boundary
        {"/srv/c", "C:\\"},
        {"/srv/c/", "C:\\"},
        {"/opt/app/host", "Z:\\opt\\app\\host"},
        {"/", "Z:\\"},
        {"relative/x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toDriveForm(c.text), c.native) << c.text;
    }
}

TEST_F(DriveTable, RoundTripKeepsTheText) {
    use("C=/srv/c");
    for (const char* text : {"C:\\a\\b c\\d.e", "Z:\\opt\\x", "C:\\"}) {
        auto native = toNativePath(text);
        ASSERT_TRUE(native);
        EXPECT_EQ(toDriveForm(*native), text);
    }
}

TEST_F(DriveTable, WithoutTheVariableHomeIsDriveH) {
    unset();
    const quarvel::test::ScopedEnv home("HOME", "/home/someone/");
    EXPECT_EQ(nativeOf("H:\\f"), "/home/someone/f");
    EXPECT_EQ(toDriveForm("/home/someone/f"), "H:\\f");
    EXPECT_EQ(toDriveForm("/etc/hosts"), "Z:\\etc\\hosts");
    home.set("/");
    EXPECT_EQ(nativeOf("H:\\f"), std::nullopt) << "a home of / is drive Z already";
}

TEST_F(DriveTable, MalformedEntriesAreNamedAsWritten) {
    const auto bad =
        quarvel::platform::malformedDriveEntries("C=/x; garbage ;C:/tmp/x;CC=/tmp;D=rel;H=~;;=/y;E = /e");
    EXPECT_EQ(bad, (std::vector<std::string>{" garbage ", "C:/tmp/x", "CC=/tmp", "D=rel", "H=~", "=/y"}));
    EXPECT_TRUE(quarvel::platform::malformedDriveEntries("").empty());
}

// Single bytes that a Latin-1 locale calls letters are not drive letters: the table has 26.
TEST_F(DriveTable, OnlyAsciiLettersAreDrives) {
    use("\xE9=/x;\xC0=/y;C=/srv/c");
    EXPECT_EQ(nativeOf("\xE9:\\a"), "\xE9:\\a") << "not drive form: a native text";
    EXPECT_FALSE(quarvel::platform::driveRoot('\xC0'));
    EXPECT_FALSE(quarvel::platform::isDriveForm("\xC0:\\x"));
    EXPECT_EQ(nativeOf("c:\\a"), "/srv/c/a");
}

// Native names that a drive-form text cannot hold as they are come back as the very same name.
TEST_F(DriveTable, EveryNativeNameRoundTripsThroughTheDriveForm) {
    use("C=/srv/c");
    std::vector<std::string> names = {"a\\b",
                                      "evil\\..\\..\\important.txt",
                                      "x:y",
                                      "q?",
                                      "*",
                                      "<>|\"",
                                      "b.",
                                      "b..",
                                      "b ",
                                      "b. .",
                                      " lead",
                                      ".hidden",
                                      "...",
                                      "a.b",
                                      "\xc3\xa9t\xc3\xa9",
                                      "\x01\x1f",
                                      "tab\tname",
                                      ". ",
                                      "..."};
    for (int c = 1; c < 128; ++c) {
        if (c != '/') {
            names.push_back(std::string("n") + static_cast<char>(c) + "m" + static_cast<char>(c));
        }
    }
    for (const auto& name : names) {
        const std::string native = "/srv/c/dir/" + name;
        const auto text = toDriveForm(native);
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(text->find_first_of("\\", 7), std::string::npos) << *text << ": one separator only";
        EXPECT_EQ(nativeOf(*text), native) << name;
    }
}

TEST_F(DriveTable, ReadingDropsTrailingDotsAndSpacesOfTheLastNameAndNeverClimbsInDisguise) {
    use("C=/srv/c");
    const NativeCase cases[] = {
        {"C:\\a\\b.", "/srv/c/a/b"},
        {"C:\\a\\b. .", "/srv/c/a/b"},
        {"C:\\a\\b  ", "/srv/c/a/b"},
        {"C:\\a\\...", "/srv/c/a"}, // nothing left: skipped
        // A component inside the path keeps its trailing spaces and loses one trailing dot.
        {"C:\\a \\b", "/srv/c/a /b"},
        {"C:\\a \\", "/srv/c/a /"},
        {"C:\\a.\\b", "/srv/c/a/b"},
        {"C:\\a..\\b", "/srv/c/a./b"},
        {"C:\\a. \\b  ", "/srv/c/a. /b"},
        {"C:\\ \\b", "/srv/c/ /b"},
        {"C:\\a\\...\\b", std::nullopt},                      // "..." loses one dot: ".." names no entry
        {"C:\\a\\\xef\x80\xae\xef\x80\xae\\x", std::nullopt}, // ".." in stand-ins names no entry
        {"C:\\a\\\xef\x80\xae", std::nullopt},                // nor does "."
        {"C:\\a\xef\x81\x9c..\xef\x81\x9c"
         "b",
         "/srv/c/a\\..\\b"},                         // backslashes inside one name
        {"C:\\\xef\x81\x81", "/srv/c/\xef\x81\x81"}, // other private-use characters stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nativeOf(c.text), c.native) << c.text;
    }
}

} // namespace
