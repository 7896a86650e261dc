#include "platform/IniFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

namespace fs = std::filesystem;
using quarvel::platform::readIniString;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ini_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        ::unsetenv("QUARVEL_DRIVES");
        fs::remove_all(dir);
    }
    std::string write(const std::string& name, const std::string& content) {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    fs::path dir;
};

struct Row {
    const char* what;
    const char* content;
    const char* section;
    const char* key;
    const char* fallback;
    std::size_t buffer;
    const char* expected;
};

const Row rows[] = {
    {"section names fold case and lose blanks", "[ sec ]\nk=v\n", "Sec", "k", "d", 64, "v"},
    {"key names fold case", "[s]\nKey=v\n", "S", "kEY", "d", 64, "v"},
    {"blanks around key and value", "[s]\n  A  =  v  \n", "s", "A", "d", 64, "v"},
    {"tabs count as blanks", "[s]\n\tA\t=\tv w\t\n", "s", "a", "d", 64, "v w"},
    {"double quotes around the value go", "[s]\nq = \"q\"\n", "s", "q", "d", 64, "q"},
    {"single quotes around the value go", "[s]\nq='a;b'\n", "s", "q", "d", 64, "a;b"},
    {"only the outer pair goes", "[s]\nq=\"a\" \"b\"\n", "s", "q", "d", 64, "a\" \"b"},
    {"a lone quote stays", "[s]\nh=\"half\n", "s", "h", "d", 64, "\"half"},
    {"mixed quotes stay", "[s]\nh=\"x'\n", "s", "h", "d", 64, "\"x'"},
    {"no inline comments", "[s]\ng = x ; y\n", "s", "g", "d", 64, "x ; y"},
    {"first of two keys wins", "[s]\nk=first\nk=second\n", "s", "k", "d", 64, "first"},
    {"comment lines are skipped", "[s]\n;k=comment\nk=v\n", "s", "k", "d", 64, "v"},
    {"indented comment lines too", "[s]\n   ;k=comment\n", "s", "k", "d", 64, "d"},
    {"present but empty is not the default", "[s]\nk=\n", "s", "k", "d", 64, ""},
    {"empty quotes give an empty value", "[s]\nk=\"\"\n", "s", "k", "d", 64, ""},
    {"a line without = holds no value", "[s]\nk\n", "s", "k", "d", 64, "d"},
    {"missing key", "[s]\nk=v\n", "s", "other", "d", 64, "d"},
    {"missing section", "[s]\nk=v\n", "t", "k", "d", 64, "d"},
    {"keys of another section", "[s]\nk=v\n[t]\nx=1\n", "t", "k", "d", 64, "d"},
    {"keys before any section", "k=v\n[s]\n", "s", "k", "d", 64, "d"},
    {"only the first matching section", "[s]\na=1\n[t]\n[S]\nb=2\n", "s", "b", "d", 64, "d"},
    {"CR LF lines", "[s]\r\nk = v\r\n", "s", "k", "d", 64, "v"},
    {"UTF-8 byte order mark", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "d", 64, "v"},
    {"last line without line end", "[s]\nk=v", "s", "k", "d", 64, "v"},
    {"value cut to buffer size less one", "[s]\nk=abcdef\n", "s", "k", "d", 4, "abc"},
    {"quotes go before the cut", "[s]\nk=\"abcdef\"\n", "s", "k", "d", 4, "abc"},
    {"value that fits exactly", "[s]\nk=abc\n", "s", "k", "d", 4, "abc"},
    {"default cut too", "[s]\n", "s", "k", "defaults", 4, "def"},
    {"default loses trailing blanks", "[s]\n", "s", "k", "d  ", 64, "d"},
    {"buffer of size 0", "[s]\nk=v\n", "s", "k", "d", 0, ""},
};

TEST_F(IniFileTest, ReadsAsTheProfileReaderDoes) {
    for (const Row& row : rows) {
        const std::string file = write("x.ini", row.content);
        EXPECT_EQ(readIniString(file, row.section, row.key, row.fallback, row.buffer), row.expected)
            << row.what;
    }
}

TEST_F(IniFileTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(readIniString((dir / "none.ini").string(), "s", "k", "d", 64), "d");
    EXPECT_EQ(readIniString(dir.string(), "s", "k", "d", 64), "d"); // a folder
    EXPECT_EQ(readIniString("", "s", "k", "d", 64), "d");
}

TEST_F(IniFileTest, LongValuesAreKeptUpToTheBuffer) {
    const std::string value(5000, 'v');
    const std::string file = write("x.ini", "[s]\nk=" + value + "\n");
    EXPECT_EQ(readIniString(file, "s", "k", "", 1024), value.substr(0, 1023));
    EXPECT_EQ(readIniString(file, "s", "k", "", 8000), value);
}

TEST_F(IniFileTest, DriveFormNames) {
    write("app/x.ini", "[s]\nk=v\n");
    ::setenv("QUARVEL_DRIVES", ("C=" + dir.string()).c_str(), 1);
    EXPECT_EQ(readIniString("C:\\app\\x.ini", "s", "k", "d", 64), "v");
    EXPECT_EQ(readIniString("c:/app/x.ini", "s", "k", "d", 64), "v");
    EXPECT_EQ(readIniString("D:\\app\\x.ini", "s", "k", "d", 64), "d"); // no such drive
    EXPECT_EQ(readIniString("\\\\srv\\share\\x.ini", "s", "k", "d", 64), "d");
}

} // namespace
