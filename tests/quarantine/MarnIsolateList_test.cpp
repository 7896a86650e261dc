#include "platform/TextMode.h"
#include "quarantine/MarnIsolateList.h"
#include "support/BoostIndexArchive.h"
#include "support/TempDrives.h"

#include <functional>
#include <gtest/gtest.h>
#include <locale>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quarvel::quarantine;

namespace {

// Sets just the two texts that the archive stores; the mark keeps the model's default, and tests
// set it through the list's mark method.
MarnIsolateModel entry(const std::string& path, const std::string& info) {
    MarnIsolateModel model;
    model.path = path;
    model.info = info;
    return model;
}

// Both file and native name the same index file. The list under test takes the drive text in file,
// while the tests read, write and remove the raw bytes through native, bypassing the list.
class IndexFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The drive has to be added first, since both names below are built from its letter.
        c = drives.add();
        file = TempDrives::text(c, "KVXISOLateFiles.desc");
        native = drives.folder(c) / "KVXISOLateFiles.desc";
    }

    TempDrives drives;
    char c = 0;
    std::string file;
    std::filesystem::path native;
};

} // namespace

// Each text is written as its length, a space and its bytes: 22 counts the characters of
// serialization::archive, 16 those of a key, and 11 those of C:\in\x.exe. The expected strings
// include the closing carriage return because the file is compared raw.
TEST_F(IndexFileTest, SavesTheTextArchiveByteForByteWithCrLf) {
    const struct {
        // Being a std::map, this sorts the literals by key, so the third case, written with the f
        // key first, is put into the list and expected in the file with the 1 key first.
        std::map<std::string, MarnIsolateModel> entries;
        std::string bytes;
    } cases[] = {
        {{}, "22 serialization::archive 18 0 0 0 0 0 0\r\n"},
        {{{"0123456789abcdef", entry("C:\\in\\x.exe", "sample")}},
         "22 serialization::archive 18 0 0 0 0 1 0 0 0 16 0123456789abcdef 0 0 11 C:\\in\\x.exe 6 "
         "sample\r\n"},
        // Two entries in key order; class information only with the first; an empty info is its
        // length and the space after it.
        {{{"ffffffffffffffff", entry("D:\\b c\\2.bin", "")},
          {"1111111111111111", entry("D:\\a.txt", "Eicar-Test")}},
         "22 serialization::archive 18 0 0 0 0 2 0 0 0 16 1111111111111111 0 0 8 D:\\a.txt 10 Eicar-Test "
         "16 ffffffffffffffff 12 D:\\b c\\2.bin 0 \r\n"},
        // Empty texts before other tokens: the length, its space, then the next token's.
        {{{"0000000000000000", entry("C:\\e", "")}, {"1111111111111111", entry("", "")}},
         "22 serialization::archive 18 0 0 0 0 2 0 0 0 16 0000000000000000 0 0 4 C:\\e 0  "
         "16 1111111111111111 0  0 \r\n"},
    };
    for (const auto& c2 : cases) {
        MarnIsolateList list;
        for (const auto& [key, model] : c2.entries) {
            list.put(key, model);
        }
        ASSERT_TRUE(list.save(file));
        EXPECT_EQ(TempDrives::read(native), c2.bytes);
    }
}

// Feeds hand-written bytes to load, so a mistake shared by save and load cannot hide here as it
// could in a round trip.
TEST_F(IndexFileTest, LoadsTheFixtureLines) {
    TempDrives::write(
        native,
        "22 serialization::archive 18 0 0 0 0 1 0 0 0 16 0123456789abcdef 0 0 11 C:\\in\\x.exe 6 sample\r\n");
    MarnIsolateList list;
    ASSERT_EQ(list.load(file), IndexFileState::loaded);
    const auto entries = list.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at("0123456789abcdef").path, "C:\\in\\x.exe");
    EXPECT_EQ(entries.at("0123456789abcdef").info, "sample");
    EXPECT_FALSE(entries.at("0123456789abcdef").marked);

    TempDrives::write(native, "22 serialization::archive 18 0 0 0 0 0 0\r\n");
    MarnIsolateList empty;
    // This entry was never saved. It has to disappear, which shows that a successful load replaces
    // the entries in memory and does not merge into them.
    empty.put("k", entry("p", "i"));
    ASSERT_EQ(empty.load(file), IndexFileState::loaded);
    EXPECT_TRUE(empty.entries().empty()); // reading the map clears it first
}

// A round trip of texts that would mislead a reader splitting on blanks or line breaks: spaces,
// leading digits, a text that looks like the archive header, an info of one blank and an empty
// path. The bytes above 0x7f check that lengths count bytes, and both a bare line feed and a CR LF
// pair must return unchanged.
TEST_F(IndexFileTest, TextsAreLengthPrefixedNotDelimited) {
    MarnIsolateList list;
    const std::map<std::string, MarnIsolateModel> entries = {
        {"aaaaaaaaaaaaaaaa", entry("C:\\with space\\and\\backslash.txt", "12 leading digits")},
        {"bbbbbbbbbbbbbbbb", entry("C:\\caf\xe9\\\xff\x80.bin", "")},
        {"cccccccccccccccc", entry("C:\\line\nfeed\r\nand cr", " ")},
        {"dddddddddddddddd", entry("", "22 serialization::archive 18")},
    };
    for (const auto& [key, model] : entries) {
        list.put(key, model);
    }
    list.mark("aaaaaaaaaaaaaaaa", true); // marks are not stored
    ASSERT_TRUE(list.save(file));
    MarnIsolateList loaded;
    ASSERT_EQ(loaded.load(file), IndexFileState::loaded);
    const auto back = loaded.entries();
    ASSERT_EQ(back.size(), entries.size());
    for (const auto& [key, model] : entries) {
        EXPECT_EQ(back.at(key).path, model.path) << key;
        EXPECT_EQ(back.at(key).info, model.info) << key;
        EXPECT_FALSE(back.at(key).marked);
    }
}

// A missing file leaves entries put before the first load in place, and the answer is not
// remembered: once the file exists, the same list reads it. This differs from a file that vanishes
// after it was read, which empties the list in a later test.
TEST_F(IndexFileTest, AMissingFileIsAnEmptyIndexAndIsTriedAgain) {
    MarnIsolateList list;
    list.put("0123456789abcdef", entry("C:\\kept", ""));
    EXPECT_EQ(list.load(file), IndexFileState::missing);
    EXPECT_EQ(list.entries().size(), 1u);
    TempDrives::write(native, "22 serialization::archive 18 0 0 0 0 0 0\r\n");
    EXPECT_EQ(list.load(file), IndexFileState::loaded);
    EXPECT_TRUE(list.entries().empty());
}

TEST_F(IndexFileTest, AFileThatCannotBeReadIsReportedAndLeavesTheIndex) {
    // Taking the last eight characters off this text removes the path C:, the empty info and the
    // line break, so the torn case ends right after the length 2 with no text to follow.
    const std::string good =
        "22 serialization::archive 18 0 0 0 0 1 0 0 0 16 0123456789abcdef 0 0 2 C: 0 \r\n";
    // The first case is a file that exists with no bytes. It counts as unreadable and not as
    // missing, so an emptied file is not mistaken for an index that was never written.
    const std::string cases[] = {
        "",
        "garbage",
        "22 serialization::archivf 18 0 0 0 0 0 0\r\n", // another signature
        "22 serialization::archive 19 0 0 0 0 0 0\r\n", // a newer library
        good.substr(0, good.size() - 8),                // torn
        "22 serialization::archive 18 0 0 0 0 1 0 0 0 99 short\r\n",
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        TempDrives::write(native, bytes);
        MarnIsolateList list;
        list.put("ffffffffffffffff", entry("C:\\before", "b"));
        EXPECT_EQ(list.load(file), IndexFileState::unreadable);
        // and it is tried again: a good file then loads
        TempDrives::write(native, good);
        // The same list object is used again on purpose: a failed load must not record the bad
        // file as already read, or this second load could be skipped.
        EXPECT_EQ(list.load(file), IndexFileState::loaded);
        EXPECT_EQ(list.find("0123456789abcdef").path, "C:");
    }
    std::filesystem::remove(native);
    // A folder cannot be read as an index, yet something does stand at the path, so the answer
    // must not be missing.
    std::filesystem::create_directories(native);
    MarnIsolateList list;
    EXPECT_EQ(list.load(file), IndexFileState::unreadable); // a folder in its place
}

// The file is what every process shares: a load reads it again when another writer changed it,
// and only then (what this index holds in memory serves while the file is as it left it).
TEST_F(IndexFileTest, ALoadReadsTheFileAgainOnlyWhenSomeoneElseChangedIt) {
    MarnIsolateList writer;
    writer.put("0123456789abcdef", entry("C:\\a", "1"));
    ASSERT_TRUE(writer.save(file));
    MarnIsolateList list;
    ASSERT_EQ(list.load(file), IndexFileState::loaded);
    // This unsaved entry is the probe: reading the file again would drop it, so finding it after
    // the next load shows that the unchanged file was not read.
    list.put("fedcba9876543210", entry("C:\\b", "in memory"));
    ASSERT_EQ(list.load(file), IndexFileState::loaded);
    EXPECT_EQ(list.find("fedcba9876543210").info, "in memory") << "unchanged file, not read again";

    // The info changes from 1 to 2 and the file keeps its length, so a check of the size alone
    // would not notice the other writer's save.
    writer.put("0123456789abcdef", entry("C:\\a", "2"));
    ASSERT_TRUE(writer.save(file));
    ASSERT_EQ(list.load(file), IndexFileState::loaded);
    EXPECT_EQ(list.find("0123456789abcdef").info, "2");
    EXPECT_TRUE(list.find("fedcba9876543210").path.empty());

    ASSERT_TRUE(list.save(file)); // its own write is no change to it
    // The third value stays in the writer's memory because no save follows, so the file still
    // holds what list itself wrote and the load must keep 2.
    writer.put("0123456789abcdef", entry("C:\\a", "3"));
    ASSERT_EQ(list.load(file), IndexFileState::loaded);
    EXPECT_EQ(list.find("0123456789abcdef").info, "2");

    std::filesystem::remove(native); // gone since it was read: the file says the index is empty
    // The list had read this file before, so its disappearance counts as a change and clears the
    // entries, unlike the missing file of a list that never loaded one.
    EXPECT_EQ(list.load(file), IndexFileState::missing);
    EXPECT_TRUE(list.entries().empty());
}

// What stands at the index path but is not a regular file is never taken for a missing index.
TEST_F(IndexFileTest, AnIndexPathThatIsNotARegularFileIsUnreadable) {
    MarnIsolateList writer;
    writer.put("0123456789abcdef", entry("C:\\a", "1"));
    // A good index is saved under another name so that one of the links below points to readable
    // content; that case must be refused for being a link, not for its bytes.
    ASSERT_TRUE(writer.save(TempDrives::text(c, "elsewhere.desc")));
    const auto make = std::vector<std::function<void()>>{
        [&] { std::filesystem::create_symlink("nowhere", native); },
        [&] { std::filesystem::create_symlink(drives.folder(c) / "elsewhere.desc", native); },
        [&] { std::filesystem::create_directory(native); },
        [&] { ASSERT_EQ(::mkfifo(native.c_str(), 0600), 0); },
    };
    for (const auto& standIn : make) {
        standIn();
        MarnIsolateList list;
        EXPECT_EQ(list.load(file), IndexFileState::unreadable);
        std::filesystem::remove(native);
    }
}

TEST_F(IndexFileTest, AFailedSaveLeavesTheFileAsItWas) {
    MarnIsolateList list;
    list.put("0123456789abcdef", entry("C:\\a", "1"));
    // The parent folders do not exist, and save must fail without creating them; the count at the
    // end of the test would show a new folder.
    EXPECT_FALSE(list.save(TempDrives::text(c, "no\\folder\\KVXISOLateFiles.desc")));
    ASSERT_TRUE(list.save(file));
    const std::string before = TempDrives::read(native);
    // A folder standing where the file should go cannot be replaced.
    std::filesystem::create_directories(drives.folder(c) / "blocked" / "KVXISOLateFiles.desc" / "x");
    // The folder in the way holds a further folder x, so it is not empty and a rename cannot take
    // its place.
    EXPECT_FALSE(list.save(TempDrives::text(c, "blocked\\KVXISOLateFiles.desc")));
    EXPECT_EQ(TempDrives::read(native), before);
    // The two names are the saved index and the folder blocked. A temporary file left beside the
    // index, or a folder made by the first failed save, would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.folder(c)), {}), 2); // no leftovers
}

// An empty key is ignored by put, mark and erase, and find answers an unknown or empty key with an
// empty model, so callers tell a miss by its empty path.
TEST(MarnIsolateList, EntryOperations) {
    MarnIsolateList list;
    list.put("", entry("C:\\ignored", ""));
    EXPECT_TRUE(list.entries().empty());
    EXPECT_EQ(list.find("").path, "");

    list.put("a", entry("C:\\a", "1"));
    list.put("b", entry("C:\\b", "2"));
    list.put("a", entry("C:\\a", "again")); // replaces
    EXPECT_EQ(list.find("a").info, "again");
    EXPECT_EQ(list.find("none").path, "");

    list.mark("a", true);
    list.mark("none", true); // nothing to mark
    list.mark("", true);
    // Entry b was never marked and goes, while a stays. Marking the unknown key must not have
    // created an entry, or the size below would be 2.
    list.purgeUnmarked();
    EXPECT_EQ(list.entries().size(), 1u);
    // Purging leaves the marks set, so a caller starting another round of marking has to call
    // clearMarks first.
    EXPECT_TRUE(list.find("a").marked);
    list.clearMarks();
    EXPECT_FALSE(list.find("a").marked);
    list.erase("");
    list.erase("a");
    EXPECT_TRUE(list.entries().empty());
}

TEST_F(IndexFileTest, AProcessKilledWhileSavingNeverLeavesAnUnreadableIndex) {
    {
        MarnIsolateList first;
        first.put("0000000000000000", entry("C:\\first", "x"));
        ASSERT_TRUE(first.save(file));
    }
    std::mt19937 random(12345);
    int interrupted = 0;
    for (int round = 0; round < 150; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves of growing and shrinking indexes, without end, until killed.
            MarnIsolateList list;
            for (unsigned i = 0;; ++i) {
                const unsigned count = (i * 37) % 400;
                for (unsigned k = 0; k < count; ++k) {
                    char key[17];
                    std::snprintf(key, sizeof key, "%016x", k);
                    list.put(key, entry("C:\\some folder\\file " + std::to_string(k) + ".exe",
                                        std::string(k % 50, 'i')));
                }
                static_cast<void>(list.save(file));
                list.purgeUnmarked(); // empties it again
            }
        }
        ::usleep(std::uniform_int_distribution<int>(200, 8000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        interrupted += WIFSIGNALED(status) ? 1 : 0;

        MarnIsolateList check;
        ASSERT_EQ(check.load(file), IndexFileState::loaded) << "round " << round;
    }
    EXPECT_EQ(interrupted, 150);
}

namespace {

// Digits grouped in threes, as many a host's own locale writes numbers.
struct GroupedDigits : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    // The string holds one character of value three, not the digit 3; the last group size repeats
    // for all higher digits.
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

TEST_F(IndexFileTest, TheLayoutDoesNotFollowTheProcessLocale) {
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new GroupedDigits));
    MarnIsolateList list;
    list.put("0123456789abcdef", entry("C:\\a", std::string(1234, 'i')));
    const bool saved = list.save(file).has_value();
    std::locale::global(before);
    ASSERT_TRUE(saved);
    const std::string bytes = TempDrives::read(native);
    EXPECT_NE(bytes.find(" 4 C:\\a 1234 iii"), std::string::npos) << bytes.substr(0, 80);
    MarnIsolateList loaded;
    ASSERT_EQ(loaded.load(file), IndexFileState::loaded);
    EXPECT_EQ(loaded.find("0123456789abcdef").info.size(), 1234u);
}

namespace {

// Two entries as the index writes them: class information with the first, an empty info last.
const std::string kWhole = "22 serialization::archive 18 0 0 0 0 2 0 0 0 16 1111111111111111 0 0 8 D:\\a.txt "
                           "10 Eicar-Test 16 ffffffffffffffff 12 D:\\b c\\2.bin 0 \r\n";

// Changes the first match only, so the pattern must include enough neighbouring tokens to hit the
// intended place. A pattern that is absent is reported, and replace then throws std::out_of_range.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

} // namespace

TEST_F(IndexFileTest, OnlyAWholeConsistentArchiveLoads) {
    // Most cases make one change to kWhole. Going by their names, the two numbers after 18 are the
    // index's tracking flag and class version, the 2 is the entry count and the item version
    // follows it. The count 18446744073709551615 is the largest 64-bit value, and the next case
    // goes past it. Cutting three characters after Eicar's start leaves Eic where ten characters
    // were promised.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"last text shorter than its length", replaced(kWhole, "12 D:\\b c\\2.bin 0 ", "99 D:\\b c\\2.bin")},
        {"cut inside a text", kWhole.substr(0, kWhole.find("Eicar") + 3)},
        {"cut after a length", kWhole.substr(0, kWhole.find("10 Eicar") + 2)},
        {"a text without the space after its length", kWhole.substr(0, kWhole.size() - 3)},
        {"missing info", replaced(kWhole, " 0 \r\n", "\r\n")},
        {"count larger than the entries", replaced(kWhole, " 2 0 0 0 ", " 3 0 0 0 ")},
        {"count far larger than the file", replaced(kWhole, " 2 0 0 0 ", " 18446744073709551615 0 0 0 ")},
        {"count past 64 bits", replaced(kWhole, " 2 0 0 0 ", " 99999999999999999999 0 0 0 ")},
        {"count smaller: an entry left over", replaced(kWhole, " 2 0 0 0 ", " 1 0 0 0 ")},
        {"trailing garbage", kWhole + "x"},
        {"trailing NUL bytes", kWhole.substr(0, kWhole.size() - 2) + std::string(4, '\0')},
        {"a second line", kWhole + "22 serialization::archive 18\r\n"},
        {"a signature length past the file", "400 x"}, // what such lengths cost: IndexMemory_test
        {"a key length past the file", "22 serialization::archive 18 0 0 0 0 1 0 0 0 400 x"},
        {"a negative length", replaced(kWhole, "8 D:\\a.txt", "-8 D:\\a.txt")},
        {"a sign", replaced(kWhole, " 2 0 0 0 ", " +2 0 0 0 ")},
        {"a leading zero", replaced(kWhole, "8 D:\\a.txt", "08 D:\\a.txt")},
        {"two spaces between tokens", replaced(kWhole, "18 0", "18  0")},
        {"a line break between tokens", replaced(kWhole, "18 0", "18\r\n0")},
        {"another class version", replaced(kWhole, "18 0 0 0 0 2", "18 0 1 0 0 2")},
        {"a tracking flag that is no flag", replaced(kWhole, "18 0 0 0 0 2", "18 2 0 0 0 2")},
        {"a tracked index, which the archive would leave empty", replaced(kWhole, "18 0 0", "18 1 0")},
        {"a tracked entry", replaced(kWhole, "0 0 8 D:", "1 0 8 D:")},
        {"another item version", replaced(kWhole, " 2 0 0 0 ", " 2 1 0 0 ")},
        {"an older layout", replaced(kWhole, " 18 ", " 3 ")},
        {"one key twice", replaced(kWhole, "ffffffffffffffff", "1111111111111111")},
        {"keys out of order", replaced(kWhole, "ffffffffffffffff", "0000000000000000")},
        {"an empty key", replaced(kWhole, "16 1111111111111111", "0 ")},
        {"no class information", "22 serialization::archive 18\r\n"},
    };
    for (const auto& c2 : damaged) {
        SCOPED_TRACE(c2.what);
        TempDrives::write(native, c2.bytes);
        MarnIsolateList list;
        // The entry put beforehand would be lost or joined by others if load filled the list while
        // still parsing, so a damaged file must be recognised before memory is touched.
        list.put("0123456789abcdef", entry("C:\\before", "b"));
        EXPECT_EQ(list.load(file), IndexFileState::unreadable);
        EXPECT_EQ(list.entries().size(), 1u); // as it was
        EXPECT_EQ(list.find("0123456789abcdef").path, "C:\\before");
        // A refused file keeps its bytes: load neither repairs nor removes it.
        EXPECT_EQ(TempDrives::read(native), c2.bytes);
    }

    // What the archive library writes, here or in another of its versions, still reads.
    const std::string whole[] = {
        kWhole, kWhole.substr(0, kWhole.size() - 2), // without the closing line break
        replaced(kWhole, " 18 ", " 17 "),            // an older library
    };
    // The library number 17 is accepted beside 18, whereas 3 is refused above and 19 in an earlier
    // test, so the accepted range is bounded at both ends.
    for (const auto& bytes : whole) {
        SCOPED_TRACE(bytes);
        TempDrives::write(native, bytes);
        MarnIsolateList list;
        ASSERT_EQ(list.load(file), IndexFileState::loaded);
        EXPECT_EQ(list.find("1111111111111111").info, "Eicar-Test");
        EXPECT_EQ(list.find("ffffffffffffffff").path, "D:\\b c\\2.bin");
    }
}

// Loading and saving must not reorder, trim or rewrite anything. The second half starts from
// kWhole, which this writer did not produce, so agreement with the expected layout is checked and
// not just agreement with itself.
TEST_F(IndexFileTest, AWholeFileIsSavedBackByteForByte) {
    MarnIsolateList writer;
    writer.put("aaaaaaaaaaaaaaaa", entry("C:\\with space\\12 digits", ""));
    // The info imitates the start of an entry record; a reader that searched for tokens instead of
    // counting bytes would go astray here.
    writer.put("bbbbbbbbbbbbbbbb", entry("C:\\caf\xe9\\\xff\x80", "16 0123456789abcdef 0 0"));
    writer.put("cccccccccccccccc", entry("", "line\nfeed\r\n"));
    ASSERT_TRUE(writer.save(file));
    const std::string bytes = TempDrives::read(native);
    MarnIsolateList list;
    ASSERT_EQ(list.load(file), IndexFileState::loaded);
    ASSERT_TRUE(list.save(file));
    EXPECT_EQ(TempDrives::read(native), bytes);
    TempDrives::write(native, kWhole);
    MarnIsolateList again;
    ASSERT_EQ(again.load(file), IndexFileState::loaded);
    ASSERT_TRUE(again.save(file));
    EXPECT_EQ(TempDrives::read(native), kWhole);
}

// An editor that saves the file adds a line break; the archive library reads past what follows
// the object. Blanks and line breaks after the last token read as the same index, nothing else.
TEST_F(IndexFileTest, BlanksAndLineBreaksAfterTheLastTokenReadAsTheSameIndex) {
    const std::string emptyInfoLast = kWhole; // its last token is an empty text: "0 "
    const std::string lastWithText =
        "22 serialization::archive 18 0 0 0 0 1 0 0 0 16 0123456789abcdef 0 0 11 C:\\in\\x.exe 6 sample\r\n";
    // Both bases already end in CR LF, so each tail comes after a complete file. One base ends
    // with an empty text, whose required blank must not be confused with the optional ones that
    // follow.
    for (const std::string& base : {emptyInfoLast, lastWithText}) {
        MarnIsolateList original;
        TempDrives::write(native, base);
        ASSERT_EQ(original.load(file), IndexFileState::loaded);
        for (const char* tail : {"\r\n", "\r\n\r\n", "\n", " ", "\t", " \r\n \t\r\n", "\r"}) {
            SCOPED_TRACE(testing::PrintToString(base + tail));
            TempDrives::write(native, base + tail);
            MarnIsolateList list;
            ASSERT_EQ(list.load(file), IndexFileState::loaded);
            // Comparing the archive text covers keys, paths and infos at once.
            EXPECT_EQ(list.toArchiveText(), original.toArchiveText());
            // The bytes on disk are in text mode form, so they are converted before the library
            // reads them, as its own text stream would be.
            const auto boost = quarvel::test::boostRead(quarvel::platform::fromTextMode(base + tail));
            EXPECT_EQ(boost.size(), original.entries().size());
        }
        // The refused tails are a letter, a NUL byte, a form feed and a further token. The form
        // feed matters because the usual isspace test would accept it. The NUL is appended as a
        // character, since a plain literal would end at it.
        for (const std::string& tail : {std::string("\r\nx"), std::string("\r\n", 2) + '\0',
                                        std::string("\f"), std::string("\r\n0 \r\n")}) {
            SCOPED_TRACE(testing::PrintToString(base + tail));
            TempDrives::write(native, base + tail);
            MarnIsolateList list;
            EXPECT_EQ(list.load(file), IndexFileState::unreadable);
        }
    }
}
