/*
 * Checks readIniString() against a table of small INI files and, where the system has a profile
 * reader, checks that reader against the same table. The table runs under several locales, because
 * neither the folding of names nor the trimming may depend on the locale. Further tests cover what
 * a fixed table cannot show well: conversion of marked UTF-8 and UTF-16 files to the locale's
 * narrow form, files that cannot be opened, long values and names in drive form. The locale
 * belongs to the whole process, so the tests that change it set it back to "C" when they end.
 */
#include "SystemSide.h"
#include "platform/IniFile.h"
#include "support/TempDirTest.h"
#include "support/TempDrives.h"
#include "support/Utf16Bytes.h"

#include <clocale>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace std::string_literals;
namespace fs = std::filesystem;
using quarvel::platform::readIniString;
using quarvel::test::utf16leFile;

namespace {

// Gives the suite a name of its own; the tests use the base's m_dir, path() and put() to place
// their files.
class IniFileTest : public quarvel::test::TempDirTest {};

// (file bytes, section, key, default, size) -> (text, length)
struct Row {
    // Says which rule the row shows; it is printed when a check fails, together with the locale.
    const char* what;
    // The file exactly as written, line ends and byte-order mark included.
    std::string bytes;
    std::string section;
    std::string key;
    // What the reader falls back on when the key is not found; the last rows show that it is
    // trimmed and cut as well.
    std::string fallback;
    // Counts the terminating NUL of a C buffer, so at most size - 1 characters come back: with 4,
    // "abcdef" gives "abc". A size of 0 gives an empty text.
    std::size_t size;
    std::string text;
    // Has to agree with the size of text: both are compared with the one string that
    // readIniString() returns.
    std::size_t length;
    // Rows that leave this out get a null pointer and are put to the system's reader too.
    const char* notComparedWithTheSystem = nullptr; // why, where the system's reader is not asked
};

// A row whose bytes hold a NUL needs the s suffix on its literal; a plain literal would turn into
// a std::string that stops at the NUL, and the row would test a shorter file. Where a trimming
// rule and the NUL meet, the order decides: in "k=x \0y" the blank is not at the end of the line,
// so it survives, and the cut at the NUL then leaves "x " with length 2.
const Row rows[] = {
    {"section names fold case and lose blanks", "[ sec ]\nk=v\n", "Sec", "k", "d", 64, "v", 1},
    {"key names fold case", "[s]\nKey=v\n", "S", "kEY", "d", 64, "v", 1},
    {"only ASCII letters fold", "[\xC9]\nk=v\n", "\xE9", "k", "d", 64, "d", 1},
    {"blanks around key and value", "[s]\n  A  =  v  \n", "s", "A", "d", 64, "v", 1},
    {"tabs count as blanks", "[s]\n\tA\t=\tv w\t\n", "s", "a", "d", 64, "v w", 3},
    {"double quotes around the value go", "[s]\nq = \"q\"\n", "s", "q", "d", 64, "q", 1},
    {"single quotes around the value go", "[s]\nq='a;b'\n", "s", "q", "d", 64, "a;b", 3},
    {"only the outer pair goes", "[s]\nq=\"a\" \"b\"\n", "s", "q", "d", 64, "a\" \"b", 5},
    {"a lone quote stays", "[s]\nh=\"half\n", "s", "h", "d", 64, "\"half", 5},
    {"mixed quotes stay", "[s]\nh=\"x'\n", "s", "h", "d", 64, "\"x'", 3},
    {"no inline comments", "[s]\ng = x ; y\n", "s", "g", "d", 64, "x ; y", 5},
    {"first of two keys wins", "[s]\nk=first\nk=second\n", "s", "k", "d", 64, "first", 5},
    {"comment lines are skipped", "[s]\n;k=comment\nk=v\n", "s", "k", "d", 64, "v", 1},
    {"indented comment lines too", "[s]\n   ;k=comment\n", "s", "k", "d", 64, "d", 1},
    {"present but empty is not the default", "[s]\nk=\n", "s", "k", "d", 64, "", 0},
    {"empty quotes give an empty value", "[s]\nk=\"\"\n", "s", "k", "d", 64, "", 0},
    {"missing key", "[s]\nk=v\n", "s", "other", "d", 64, "d", 1},
    {"missing section", "[s]\nk=v\n", "t", "k", "d", 64, "d", 1},
    {"keys of another section", "[s]\nk=v\n[t]\nx=1\n", "t", "k", "d", 64, "d", 1},
    {"only the first matching section", "[s]\na=1\n[t]\n[S]\nb=2\n", "s", "b", "d", 64, "d", 1},
    {"a header without ] is a key line", "[s]\n[x=1\n", "s", "[x", "d", 64, "1", 1},
    {"CR LF lines", "[s]\r\nk = v\r\n", "s", "k", "d", 64, "v", 1},
    {"UTF-8 byte order mark", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "d", 64, "v", 1},
    {"last line without line end", "[s]\nk=v", "s", "k", "d", 64, "v", 1},
    {"value cut to buffer size less one", "[s]\nk=abcdef\n", "s", "k", "d", 4, "abc", 3},
    {"quotes go before the cut", "[s]\nk=\"abcdef\"\n", "s", "k", "d", 4, "abc", 3},
    {"value that fits exactly", "[s]\nk=abc\n", "s", "k", "d", 4, "abc", 3},
    {"buffer of size 0", "[s]\nk=v\n", "s", "k", "d", 0, "", 0},

    // A NUL ends a value or a name, as in a C string.
    {"NUL as the whole value", "[logger]\noutput=\0\n"s, "logger", "output", "d", 64, "", 0},
    {"NUL inside a value", "[s]\nk=ab\0cd\n"s, "s", "k", "d", 64, "ab", 2},
    // Blanks around a value or name go on the whole line; the NUL cuts after that.
    {"blanks before a NUL stay", "[s]\nk=x \0y\n"s, "s", "k", "d", 64, "x ", 2},
    {"quotes before blanks before a NUL stay", "[s]\nk= \"v\" \0x\n"s, "s", "k", "d", 64, "\"v\" ", 4},
    {"quotes around a NUL stay", "[s]\nk=\"ab\0c\"\n"s, "s", "k", "d", 64, "\"ab", 3},
    {"blanks then a NUL are an empty value", "[s]\nk= \0x\n"s, "s", "k", "d", 64, "", 0},
    {"blanks before a NUL in a key name", "[s]\nkey \0junk=v\n"s, "s", "key", "d", 64, "d", 1},
    {"blanks before a NUL in a section name", "[sec \0tion]\nk=v\n"s, "sec", "k", "d", 64, "d", 1},
    {"NUL inside a key name", "[s]\nkey\0junk=v\n"s, "s", "key", "d", 64, "v", 1},
    {"NUL inside a section name", "[sec\0tion]\nk=v\n"s, "sec", "k", "d", 64, "v", 1},
    {"NUL in the default", "[s]\n", "s", "k", "de\0f"s, 64, "de", 2},

    // LF, CR LF and a lone CR all end a line.
    {"lone CR after a header", "[logger]\routput=0\rlevel=15\r", "logger", "level", "d", 64, "15", 2},
    {"lone CR before a header", "[a]\rk=1\r[s]\rk=2", "s", "k", "d", 64, "2", 1},
    {"LF CR is two line ends", "[a]\nk=1\n\r[s]\n\rk=2\n\r", "s", "k", "d", 64, "2", 1},

    // Ctrl-Z is a blank at the ends of names and values.
    {"Ctrl-Z after a value", "[s]\nstyle=short\x1A\n", "s", "style", "d", 64, "short", 5},
    {"Ctrl-Z at the end of the file", "[s]\r\nstyle=short\r\n\x1A", "s", "style", "d", 64, "short", 5},
    {"Ctrl-Z around names", "[\x1As\x1A]\n\x1Ak\x1A=v\n", "s", "k", "d", 64, "v", 1},
    {"Ctrl-Z inside a value stays",
     "[s]\nk=a\x1A"
     "b\n",
     "s", "k", "d", 64,
     "a\x1A"
     "b",
     3},

    // A key without '=' is the key's first occurrence: the default wins.
    {"key without = before key=value", "[s]\nk\nk=v\n", "s", "k", "d", 64, "d", 1},
    {"key without = with blanks and case", "[s]\n  K  \nk=v\n", "s", "k", "d", 64, "d", 1},
    {"another key without = is no match", "[s]\nother\nk=v\n", "s", "k", "d", 64, "v", 1},

    // Lines before the first header form the section "".
    {"keys before any section", "k=v\n[s]\n", "", "k", "d", 64, "v", 1},
    {"a blank section name is \"\"", "k=v\n[s]\n", "  ", "k", "d", 64, "v", 1},
    {"keys before any section are not in the next", "k=v\n[s]\n", "s", "k", "d", 64, "d", 1},
    {"a later [] does not reopen \"\"", "k=1\n[]\nk=2\nj=3\n", "", "j", "d", 64, "d", 1},
    {"nor does a [] at the top", "[]\nk=v\n", "", "k", "d", 64, "d", 1},

    // UTF-16LE with its byte-order mark.
    {"UTF-16LE", utf16leFile(u"[s]\r\nk = v\r\n"), "S", "K", "d", 64, "v", 1},
    {"UTF-16LE with lone CR and NUL", utf16leFile(u"[s]\rk=a\0b\r"s), "s", "k", "d", 64, "a", 1},
    {"UTF-16LE with an odd last byte", utf16leFile(u"[s]\nk=vw") + "x", "s", "k", "d", 64, "vw", 2,
     "the system's reader takes the odd byte and the one past its buffer as one more unit"},
    {"UTF-16LE without its mark is not read as such", utf16leFile(u"[s]\nk=v").substr(2), "s", "k", "d", 64,
     "d", 1},

    // The default loses its trailing spaces alone and a pair of quotes, then is cut.
    {"default cut too", "[s]\n", "s", "k", "defaults", 4, "def", 3},
    {"default loses trailing spaces", "[s]\n", "s", "k", "d  ", 64, "d", 1},
    {"default keeps leading blanks", "[s]\n", "s", "k", "  lead", 64, "  lead", 6},
    {"default keeps tabs and Ctrl-Z", "[s]\n", "s", "k", "\t\x1A d \x1A", 64, "\t\x1A d \x1A", 6},
    {"default loses its quotes", "[s]\n", "s", "k", "\"q\"  ", 64, "q", 1},
    {"default quotes after a blank stay", "[s]\n", "s", "k", " \"q\" ", 64, " \"q\"", 4},
    {"default keeps a lone quote", "[s]\n", "s", "k", "'half", 64, "'half", 5},
    {"default quotes go before the cut", "[s]\n", "s", "k", "'abcdef'", 4, "abc", 3},
};

// Runs the whole table once per locale. A row must give the same text under each of them, so a
// failure under one locale alone points to code that depends on the locale.
TEST_F(IniFileTest, ReadsAsTheProfileReaderDoes) {
    // The logger runs under the environment's locale: names must not fold by it. Where the system
    // has a profile reader of its own, every row holds for it too.
    int n = 0;
    std::vector<std::string> locales = quarvel::test::utf8FormLocales();
    // The call has already put the single-byte locale in force when it returns true. Passing null
    // to setlocale() only asks for the current name, which is copied into the vector because later
    // setlocale() calls may overwrite the returned string.
    if (quarvel::test::useSingleByteLocale()) {
        locales.push_back(std::setlocale(LC_ALL, nullptr));
    }
    for (const std::string& locale : locales) {
        // Stops the test if a locale cannot be set, since the rows would otherwise run under the
        // previous one and prove nothing about this one.
        ASSERT_NE(std::setlocale(LC_ALL, locale.c_str()), nullptr) << locale;
        for (const Row& row : rows) {
            // A file of its own per row: the system's reader may keep a file it read once.
            const std::string file = path("x" + std::to_string(n++) + ".ini");
            put(file, row.bytes);
            const std::string text = readIniString(file, row.section, row.key, row.fallback, row.size);
            EXPECT_EQ(text, row.text) << row.what << " (" << locale << ")";
            EXPECT_EQ(text.size(), row.length) << row.what << " (" << locale << ")";
            // Empty in two cases, for a row that is exempt and on a system without such a reader;
            // the comparison below is then left out.
            const auto system =
                row.notComparedWithTheSystem
                    ? std::nullopt
                    : quarvel::test::systemProfileString(file, row.section, row.key, row.fallback, row.size);
            if (system) {
                EXPECT_EQ(*system, row.text) << row.what << " (" << locale << ", the system's reader)";
            }
        }
    }
    // Later tests in this process would otherwise run under the last locale of the list.
    std::setlocale(LC_ALL, "C");
}

// Reads the same two files under different locales and expects the bytes to follow the locale. The
// section name passed in is in the narrow form too, so it has to change along with the locale for
// the section to be found.
TEST_F(IniFileTest, MarkedFilesAreConvertedToTheNarrowForm) {
    const std::string utf16 = path("u16.ini");
    put(utf16, utf16leFile(u"[s\u00E9]\nk=caf\u00E9 \U0001F600\nlone=a\xD800z\n"));
    const std::string utf8 = path("u8.ini");
    // The literals are split because a hex escape takes in as many hex digits as follow: "\xFFb"
    // would be one escape and not the byte FF and a b. The byte FF cannot occur in valid UTF-8.
    put(utf8, "\xEF\xBB\xBF[s\xC3\xA9]\nk=caf\xC3\xA9\nbad=a\xFF"
              "b\nspace=\xE3\x80\x80"
              "1\n");
    // The locale's form; under "C", which has none for these characters, UTF-8.
    for (const std::string& locale : quarvel::test::utf8FormLocales()) {
        ASSERT_NE(std::setlocale(LC_ALL, locale.c_str()), nullptr);
        EXPECT_EQ(readIniString(utf16, "s\xC3\xA9", "k", "d", 64), "caf\xC3\xA9 \xF0\x9F\x98\x80") << locale;
        // The half pair becomes a plain '?', unlike the bad UTF-8 byte below, which becomes
        // U+FFFD, the bytes EF BF BD.
        EXPECT_EQ(readIniString(utf16, "s\xC3\xA9", "lone", "d", 64), "a?z") << locale;
        EXPECT_EQ(readIniString(utf8, "s\xC3\xA9", "k", "d", 64), "caf\xC3\xA9") << locale;
        EXPECT_EQ(readIniString(utf8, "s\xC3\xA9", "bad", "d", 64), "a\xEF\xBF\xBD"
                                                                    "b")
            << locale;
        // A wide space is no blank: the value keeps it.
        EXPECT_EQ(readIniString(utf8, "s\xC3\xA9", "space", "d", 64), "\xE3\x80\x80"
                                                                      "1")
            << locale;
    }
    // A single-byte locale gets its own bytes, and '?' for what it cannot hold.
    if (!quarvel::test::useSingleByteLocale()) {
        // The loop above left its last locale in force, and GTEST_SKIP() returns from the test, so
        // the reset has to come first. The checks of the loop have been made by then.
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no single-byte locale (localedef could not build en_US.ISO-8859-1)";
    }
    // The section name is now the single byte E9. The emoji gives one '?' and not two, although it
    // took two units in the file: the pair is joined before it is converted.
    EXPECT_EQ(readIniString(utf16, "s\xE9", "k", "d", 64), "caf\xE9 ?");
    EXPECT_EQ(readIniString(utf8, "s\xE9", "k", "d", 64), "caf\xE9");
    // U+FFFD, which stood for the bad byte in the UTF-8 form, does not exist in the single-byte
    // set either, so it ends up as '?'.
    EXPECT_EQ(readIniString(utf8, "s\xE9", "bad", "d", 64), "a?b");
    std::setlocale(LC_ALL, "C");
}

// A file that cannot be read is no error to the caller: the reader hands back the default, just as
// for a missing key.
TEST_F(IniFileTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(readIniString(path("none.ini"), "s", "k", "d", 64), "d");
    EXPECT_EQ(readIniString(m_dir.string(), "s", "k", "d", 64), "d"); // a folder
    EXPECT_EQ(readIniString("", "s", "k", "d", 64), "d");
    // The trailing spaces go first and the quotes after them; in the other order the closing quote
    // would not be the last character and the pair would stay.
    EXPECT_EQ(readIniString(path("none.ini"), "s", "k", "'d'  ", 64), "d");
}

// Tells two kinds of failure apart by what happens to the quotes of the default. A file missing
// from an existing folder counts as an empty file, so "q" in quotes comes back as q; where nothing
// could be opened, the default comes back with its quotes.
TEST_F(IniFileTest, TheDefaultLosesItsQuotesOnlyWhereTheFileCouldBeOpened) {
    put(path("x.ini"), "[s]\n");
    // A folder in place of a file, for the third row.
    fs::create_directories(m_dir / "folder");
    const struct {
        std::string file;
        std::string text;
    } rows[] = {
        {path("x.ini"), "q"},
        {path("none.ini"), "q"},             // a missing file reads as an empty one
        {path("folder"), "\"q\""},           // a folder cannot be opened
        {path("nowhere/none.ini"), "\"q\""}, // nor a file in a missing folder
        {"", "\"q\""},                       // nor no name
    };
    for (const auto& row : rows) {
        EXPECT_EQ(readIniString(row.file, "s", "k", "\"q\"", 64), row.text) << row.file;
    }
}

// Shows that the size passed in is the only limit here: of 5000 characters a size of 1024 keeps
// 1023, and a size of 8000 keeps them all.
TEST_F(IniFileTest, LongValuesAreKeptUpToTheBuffer) {
    const std::string value(5000, 'v');
    put(path("x.ini"), "[s]\nk=" + value + "\n");
    EXPECT_EQ(readIniString(path("x.ini"), "s", "k", "", 1024), value.substr(0, 1023));
    EXPECT_EQ(readIniString(path("x.ini"), "s", "k", "", 8000), value);
}

// The reader takes names with a drive letter, upper or lower case and with either slash. An
// unmapped drive and a network share give the default.
TEST_F(IniFileTest, DriveFormNames) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "app" / "x.ini", "[s]\nk=v\n");
    const std::string upper = TempDrives::text(c, "app\\x.ini");
    // The same file with a small letter and forward slashes; 'D' - 'A' + 'a' is 'd', for example.
    const std::string lower = std::string(1, static_cast<char>(c - 'A' + 'a')) + ":/app/x.ini";
    for (const std::string& file : {upper, lower}) {
        EXPECT_EQ(readIniString(file, "s", "k", "d", 64), "v") << file;
        if (const auto system = quarvel::test::systemProfileString(file, "s", "k", "d", 64)) {
            EXPECT_EQ(*system, "v") << file << " (the system's reader)";
        }
    }
    // The letter must differ from the one add() handed out: normally Q, and R if Q is the one in
    // use.
    const char missing = c == 'Q' ? 'R' : 'Q'; // a drive nobody maps
    EXPECT_EQ(readIniString(TempDrives::text(missing, "app\\x.ini"), "s", "k", "d", 64), "d");
    EXPECT_EQ(readIniString("\\\\srv\\share\\x.ini", "s", "k", "d", 64), "d");
}

} // namespace
