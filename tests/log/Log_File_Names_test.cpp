/*
 * Pins down the text rules of the path helpers with tables of inputs and results: what counts as
 * absolute, how separators are unified, how a folder is cut from a name and how two parts are
 * joined within 259 characters. Those helpers work on the text alone, so the names in the tables
 * need not exist. The last test starts from the running module's real file name and checks that
 * module_directory agrees with directory_of applied to it.
 */
#include "log/Log_File_Names.h"
#include "platform/Module.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Two leading backslashes, a leading slash or a colon at any place make a name absolute, so
// "dir/a:b" counts too. A single leading backslash does not, and neither does null.
TEST(Log_File_Names, IsAbsolute) {
    const struct {
        const char* name;
        bool expected;
    } rows[] = {
        {"/var/log/x", true}, {"\\\\srv\\share", true}, {"C:\\app", true}, {"C:x", true}, {"dir/a:b", true},
        {"\\single", false},  {"x.ini", false},         {"log\\x", false}, {"", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(is_absolute(row.name), row.expected) << row.name;
    }
    EXPECT_FALSE(is_absolute(nullptr));
}

// Runs of separators shrink to one, except a leading pair of backslashes, which is kept as it is;
// a leading "//" gets no such treatment. The result is the new length of the string, which is
// changed in place.
TEST(Log_File_Names, NormaliseSeparators) {
    const struct {
        const char* name;
        char separator;
        const char* expected;
    } rows[] = {
        {"C:\\dir\\\\sub/x.ini", '/', "C:/dir/sub/x.ini"},
        {"\\\\srv\\\\share//a", '/', "\\\\srv/share/a"},
        {"C:/dir//sub\\x", '\\', "C:\\dir\\sub\\x"},
        {"//a///b/", '/', "/a/b/"},
        {"\\\\", '/', "\\\\"},
        {"plain", '/', "plain"},
        {"", '/', ""},
    };
    for (const auto& row : rows) {
        std::string name = row.name;
        EXPECT_EQ(normalise_separators(name, row.separator), std::string(row.expected).size()) << row.name;
        EXPECT_EQ(name, row.expected);
    }
    // Each of the 100 pieces shrinks from five characters to four, so 500 become 400: the 259
    // limit of join_path does not apply here.
    std::string long_name;
    for (int i = 0; i < 100; ++i) {
        long_name += "dir\\\\";
    }
    normalise_separators(long_name, '/');
    EXPECT_EQ(long_name.size(), 400u);
}

TEST(Log_File_Names, DirectoryOf) {
    const struct {
        const char* name;
        char separator;
        const char* expected;
    } rows[] = {
        {"C:\\Program Files\\App\\host.exe", '/', "C:/Program Files/App/"},
        {"C:\\dir\\\\sub/x.ini", '\\', "C:\\dir\\sub\\"},
        {"C:/app/", '/', "C:/app/"},
        {"host.exe", '/', ""},
        {"", '/', ""},
    };
    for (const auto& row : rows) {
        // Starting from "junk" shows that the output is replaced even when the result is empty, as
        // for "host.exe", which has no separator to cut after.
        std::string out = "junk";
        directory_of(out, row.name, row.separator);
        EXPECT_EQ(out, row.expected) << row.name;
    }
    std::string out = "junk";
    directory_of(out, nullptr, '/');
    EXPECT_EQ(out, "");
}

// The name is appended to the directory in place. One separator remains where both sides bring
// one, and a leading pair of backslashes in the name survives even in the middle of the result.
TEST(Log_File_Names, JoinPath) {
    const struct {
        const char* directory;
        const char* name;
        const char* expected;
    } rows[] = {
        {"C:/app/", "/log.ini", "C:/app/log.ini"},
        {"", "x\\y", "x/y"},
        {"C:\\app\\", "log\\x.ini", "C:/app/log/x.ini"},
        {"C:/app", "x.ini", "C:/appx.ini"}, // no separator is inserted
        {"C:/app/", "", "C:/app/"},
        {"C:/app/", "\\\\srv\\x", "C:/app/\\\\srv/x"},
    };
    for (const auto& row : rows) {
        std::string directory = row.directory;
        EXPECT_TRUE(join_path(directory, row.name, '/')) << row.directory << " + " << row.name;
        EXPECT_EQ(directory, row.expected);
    }
}

TEST(Log_File_Names, JoinPathFailsPast259) {
    // The base has 3 + 200 + 1 = 204 characters, so 55 more reach 259 exactly and 56 fail, leaving
    // the directory as it was.
    const std::string base = "C:/" + std::string(200, 'd') + "/";
    std::string directory = base;
    ASSERT_TRUE(join_path(directory, std::string(259 - base.size(), 'n').c_str(), '/'));
    EXPECT_EQ(directory.size(), 259u);

    directory = base;
    EXPECT_FALSE(join_path(directory, std::string(260 - base.size(), 'n').c_str(), '/'));
    EXPECT_EQ(directory, base);
    // The limit counts the texts before normalising.
    directory = "C:\\\\" + std::string(254, 'd');
    // 258 characters plus 3 make 261. After the failure the doubled backslash is still there, so
    // nothing was normalised on the way.
    EXPECT_FALSE(join_path(directory, "\\\\x", '/'));
    EXPECT_EQ(directory, "C:\\\\" + std::string(254, 'd'));
    EXPECT_FALSE(join_path(directory, nullptr, '/'));
}

TEST(Log_File_Names, ModuleDirectory) {
    // The library itself is linked into this test program, so both name the same file.
    const std::string self = module_file_name(-1);
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self, module_file_name(0));
    // The platform's name is cut to its first 259 characters.
    EXPECT_EQ(self, quarvel::platform::moduleFileName(-1).substr(0, 259));
    EXPECT_TRUE(is_absolute(self.c_str()));

    std::string directory;
    module_directory(directory, -1);
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), '/');
    EXPECT_EQ(directory.find('\\'), std::string::npos);
    std::string expected;
    directory_of(expected, self.c_str(), '/');
    EXPECT_EQ(directory, expected);
}

} // namespace
