#include "SystemSide.h"
#include "platform/LastError.h"
#include "platform/SharedFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDirTest.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace fs = std::filesystem;
using quarvel::platform::SharedFile;

namespace {

class SharedFileTest : public quarvel::test::TempDirTest {
protected:
    // The character is held in an int so that EOF stays distinct from a byte of value 0xFF.
    // Reading starts at the stream's current position, not at the beginning.
    static std::string readAll(std::FILE* stream) {
        std::string text;
        for (int c; (c = std::fgetc(stream)) != EOF;) {
            text.push_back(static_cast<char>(c));
        }
        return text;
    }
};

} // namespace

TEST_F(SharedFileTest, ModesStoreLineEndsAsTheyShould) {
    struct Case {
        const char* mode;
        const char* before;
        const char* stored;
    };
    const Case cases[] = {
        {"w", "old", "a\r\nb\r\n\r\nc"},      {"wt", "old", "a\r\nb\r\n\r\nc"},
        {"wb", "old", "a\nb\n\nc"},           {"a", "old\n", "old\na\r\nb\r\n\r\nc"},
        {"a+t", "old", "olda\r\nb\r\n\r\nc"}, {"a+b", "old", "olda\nb\n\nc"},
        {"ab+", "old", "olda\nb\n\nc"},       {"r+b", "0123456789", "a\nb\n\nc6789"},
    };
    for (const Case& c : cases) {
        const std::string file = path("modes");
        put(file, c.before);
        {
            auto shared = SharedFile::open(file, c.mode);
            ASSERT_TRUE(shared) << c.mode << ": error " << shared.error().code;
            EXPECT_GE(std::fputs("a\nb\n\nc", shared->stream()), 0);
        }
        EXPECT_EQ(bytes(file), c.stored) << c.mode;
    }
}

TEST_F(SharedFileTest, TextReadFoldsCrLfAndKeepsLoneCr) {
    // Line ends placed across the stream's 8 KiB reads as well.
    std::string stored;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string word = std::string(static_cast<std::size_t>(i % 7), 'x');
        stored += word + (i % 5 == 0 ? "\r" : "\r\n");
        expected += word + (i % 5 == 0 ? "\r" : "\n");
    }
    // A CR as the very last byte has nothing after it to decide on and must still be delivered.
    stored += "end\r";
    expected += "end\r";
    put(path("in"), stored);

    auto text = SharedFile::open(path("in"), "r");
    ASSERT_TRUE(text);
    EXPECT_EQ(readAll(text->stream()), expected);
    auto binary = SharedFile::open(path("in"), "rb");
    ASSERT_TRUE(binary);
    EXPECT_EQ(readAll(binary->stream()), stored);
}

// Ctrl-Z ends a text-mode read where the C runtime is Windows' own, and is a byte like any other
// here; binary reads take it on both.
TEST_F(SharedFileTest, CtrlZEndsATextReadOnlyOnWindows) {
    const std::string stored = "ab\x1A"
                               "cd\r\n";
    put(path("in"), stored);
    auto text = SharedFile::open(path("in"), "r");
    ASSERT_TRUE(text);
    EXPECT_EQ(readAll(text->stream()), quarvel::test::textReadsEndAtCtrlZ() ? "ab"
                                                                            : "ab\x1A"
                                                                              "cd\n");
    auto binary = SharedFile::open(path("in"), "rb");
    ASSERT_TRUE(binary);
    EXPECT_EQ(readAll(binary->stream()), stored);
}

TEST_F(SharedFileTest, SeekToTheEndAndRewindCountStoredBytes) {
    put(path("f"), "ab\r\ncd\r\n");
    auto file = SharedFile::open(path("f"), "a+t");
    ASSERT_TRUE(file);
    std::FILE* s = file->stream();
    // The file holds 8 bytes, so this lands on offset 7, the LF of the last pair.
    ASSERT_EQ(std::fseek(s, -1, SEEK_END), 0);
    EXPECT_EQ(std::fgetc(s), '\n');
    ASSERT_EQ(std::fseek(s, 0, SEEK_END), 0);
    // The position is 8, the stored size, although text reading yields only 6 characters.
    EXPECT_EQ(std::ftell(s), 8);
    rewind(s);
    EXPECT_EQ(readAll(s), "ab\ncd\n");
}

TEST_F(SharedFileTest, OpeningFailsWithTheRightError) {
    fs::create_directory(m_dir / "folder");
    struct Case {
        std::string file;
        const char* mode;
        int error;
    };
    const Case cases[] = {
        {path("missing"), "r", ENOENT},        {path("no/such/dir/f"), "a+t", ENOENT},
        {path("folder"), "r", EACCES},         {path("folder"), "a+t", EACCES},
        {path("folder"), "wb", EACCES},        {path("x"), "q", EINVAL},
        {path("x"), "a+tb", EINVAL},           {path("x"), "", EINVAL},
        {"Q:\\nowhere\\f.log", "a+t", ENOENT}, {"", "a+t", ENOENT},
    };
    const quarvel::test::ScopedEnv noDrives("QUARVEL_DRIVES", std::nullopt);
    for (const Case& c : cases) {
        const auto opened = SharedFile::open(c.file, c.mode);
        ASSERT_FALSE(opened) << c.file << " " << c.mode;
        EXPECT_EQ(opened.error().code, c.error) << c.file << " " << c.mode;
    }
    EXPECT_FALSE(fs::exists(path("x")));
}

TEST_F(SharedFileTest, DriveFormPathsGoThroughTheDriveTable) {
    quarvel::test::ScopedEnv drives("QUARVEL_DRIVES", "D=" + m_dir.string());
    {
        auto file = SharedFile::open("d:\\drive.txt", "wt");
        drives.set(std::nullopt);
        ASSERT_TRUE(file) << file.error().code;
        std::fputs("x\n", file->stream());
    }
    EXPECT_EQ(bytes(path("drive.txt")), "x\r\n");
}

TEST_F(SharedFileTest, SizeCountsBufferedLineEndsAndOtherHandlesAppends) {
    const std::string file = path("size");
    auto shared = SharedFile::open(file, "a+t", true);
    ASSERT_TRUE(shared);
    std::FILE* s = shared->stream();
    std::int64_t expected = 0;
    for (int i = 0; i < 3000; ++i) { // several times the stream's buffer
        const std::string line = std::string(static_cast<std::size_t>(i % 97), 'y') + "\n";
        ASSERT_GE(std::fputs(line.c_str(), s), 0);
        // The length already counts the LF, and the extra 1 is the CR added on storing. For i = 5
        // that is five letters, LF and CR, 7 bytes.
        expected += static_cast<std::int64_t>(line.size()) + 1;
        if (i % 700 == 0) {
            append(file, "other\r\n"); // another writer of the same file
            expected += 7;
        }
        // Asked after every line without a flush, so the size has to be right at each fill level
        // of the buffer.
        ASSERT_EQ(shared->size(), expected) << "after line " << i;
    }
    ASSERT_TRUE(shared->flush());
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(file)), expected);
}

// The size query must not move the stream: reads go on where they were, and the position after
// the last write stays where that write ended, whatever other handles appended meanwhile.
TEST_F(SharedFileTest, SizeLeavesTheStreamWhereItWas) {
    struct Case {
        const char* what;
        const char* mode;
        void (*before)(std::FILE*); // brings the stream into the state the size is asked in
        std::int64_t size;          // another handle having appended 7 bytes
        const char* rest;           // what reading on gives after the size query
    };
    // The file starts with 8 bytes and the other handle adds 7, which gives 15. The last case
    // writes 3 more in binary mode, hence 18. Seeking to 4 skips "ab" and its line end, so reading
    // goes on with "cd".
    const Case cases[] = {
        {"rewound", "a+t", [](std::FILE* s) { std::rewind(s); }, 15, "ab\ncd\nother\n"},
        {"mid-read", "a+t",
         [](std::FILE* s) {
             std::rewind(s);
             std::fgetc(s);
             std::fgetc(s);
         },
         15, "\ncd\nother\n"},
        {"seek set", "a+b", [](std::FILE* s) { std::fseek(s, 4, SEEK_SET); }, 15, "cd\r\nother\r\n"},
        {"after a write", "a+b",
         [](std::FILE* s) {
             std::fputs("ef\n", s);
             // Puts the written bytes into the file before the other handle appends, so "other"
             // comes after them. C also requires a flush or a seek between writing and reading on
             // the same stream.
             std::fflush(s);
         },
         18, "other\r\n"},
    };
    for (const Case& c : cases) {
        const std::string file = path("position");
        put(file, "ab\r\ncd\r\n");
        auto shared = SharedFile::open(file, c.mode, true);
        ASSERT_TRUE(shared) << c.what;
        std::FILE* s = shared->stream();
        // Runs before the other handle appends, so the stream may already hold buffered data from
        // the shorter file.
        c.before(s);
        append(file, "other\r\n");
        // Asked after the other handle's append: once the file grew, the Windows runtime's
        // text-mode position counts a short read as a full buffer, size or no size.
        const long here = std::ftell(s);
        EXPECT_EQ(shared->size(), c.size) << c.what;
        EXPECT_EQ(std::ftell(s), here) << c.what;
        // An unchanged position is not enough: reading on must also give the right characters,
        // including those appended meanwhile.
        EXPECT_EQ(readAll(s), c.rest) << c.what;
    }
}

// After a read the stream's buffer holds what was read, and what it buffers for writing starts
// past that: the size still counts the buffered line ends.
TEST_F(SharedFileTest, SizeCountsWhatIsBufferedAfterARead) {
    const std::string file = path("read-then-write");
    put(file, "ab\r\ncd\r\n");
    auto shared = SharedFile::open(file, "a+t", true);
    ASSERT_TRUE(shared);
    std::FILE* s = shared->stream();
    std::rewind(s);
    // Reading one character fills the buffer with more of the file, so the write below starts from
    // a stream that has read ahead.
    ASSERT_EQ(std::fgetc(s), 'a');
    ASSERT_TRUE(shared->writeWhole("x\ny\n", 4));
    // The 4 characters are stored as 6 bytes because of the two added CRs: 8 + 6 = 14. They go to
    // the end although the last read was at the start.
    EXPECT_EQ(shared->size(), 14);
    ASSERT_TRUE(shared->close());
    EXPECT_EQ(bytes(file), "ab\r\ncd\r\nx\r\ny\r\n");
}

// Files the size query cannot open a second time for itself still answer.
TEST_F(SharedFileTest, SizeOfFilesThatCannotBeReadOrSought) {
    const std::string writeOnly = path("write-only");
    put(writeOnly, "12345");
    fs::permissions(writeOnly, fs::perms::owner_write);
    struct Case {
        std::string file;
        const char* mode;
        std::int64_t size; // after "ab\n" is written
    };
    const Case cases[] = {{writeOnly, "at", 9}, {"/dev/null", "ab", 0}};
    for (const Case& c : cases) {
        auto shared = SharedFile::open(c.file, c.mode, true);
        ASSERT_TRUE(shared) << c.file << ": error " << shared.error().code;
        std::fputs("ab\n", shared->stream());
        ASSERT_TRUE(shared->flush());
        EXPECT_EQ(shared->size(), c.size) << c.file;
    }
}

TEST_F(SharedFileTest, WritesAppendAfterOtherHandlesWhenAskedToEvenInTruncatingMode) {
    const std::string file = path("append");
    put(file, "stale");
    auto shared = SharedFile::open(file, "wt", true);
    ASSERT_TRUE(shared);
    std::fputs("one\n", shared->stream());
    ASSERT_TRUE(shared->flush());
    append(file, "two\r\n");
    std::fputs("three\n", shared->stream());
    EXPECT_EQ(shared->size(), 17);
    ASSERT_TRUE(shared->close());
    EXPECT_EQ(bytes(file), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(SharedFileTest, TruncateEmptiesTheFileAndLaterWritesStartAtZero) {
    const std::string file = path("cut");
    put(file, "old content\r\n");
    auto shared = SharedFile::open(file, "a+t", true);
    ASSERT_TRUE(shared);
    std::fputs("buffered\n", shared->stream());
    ASSERT_TRUE(shared->truncate());
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(shared->size(), 0);
    std::fputs("new\n", shared->stream());
    ASSERT_TRUE(shared->close());
    EXPECT_EQ(bytes(file), "new\r\n");
}

TEST_F(SharedFileTest, WriteFailureOfTheDeviceIsReported) {
    auto full = SharedFile::open("/dev/full", "wb");
    ASSERT_TRUE(full) << full.error().code;
    std::fputs("no room\n", full->stream());
    const auto flushed = full->flush();
    ASSERT_FALSE(flushed);
    EXPECT_EQ(flushed.error().code, ENOSPC);
}

TEST_F(SharedFileTest, MovedHandleKeepsTheStream) {
    auto opened = SharedFile::open(path("moved"), "wb");
    ASSERT_TRUE(opened);
    SharedFile moved = std::move(*opened);
    // The optional still has a value after the move, but the handle in it no longer has a stream.
    EXPECT_EQ(opened->stream(), nullptr); // NOLINT(bugprone-use-after-move)
    std::fputs("kept", moved.stream());
    EXPECT_TRUE(moved.close());
    EXPECT_EQ(bytes(path("moved")), "kept");
}

TEST_F(SharedFileTest, ExitWritesWhatAnUnclosedStreamBuffers) {
    // The name goes through the environment: where the dying process is a new one that runs the
    // test again (Windows), its fixture has a folder of its own.
    const char* const given = std::getenv("QUARVEL_TEST_EXIT_FILE");
    const std::string file = given != nullptr ? std::string(given) : path("exit");
    // Set before the exit check so that the process that dies sees the same file name as the one
    // that reads it afterwards.
    const quarvel::test::ScopedEnv name("QUARVEL_TEST_EXIT_FILE", file);
    EXPECT_EXIT(
        {
            auto shared = SharedFile::open(std::getenv("QUARVEL_TEST_EXIT_FILE"), "a+t", true);
            std::fputs("last words\n", shared->stream());
            std::exit(shared ? 3 : 4); // never closed, as a process-long log is not
        },
        ::testing::ExitedWithCode(3), "");
    // The child ended through std::exit, which does not destroy automatic objects, so the handle's
    // destructor never ran. The line must still be there, with its line end stored as CR LF.
    EXPECT_EQ(bytes(file), "last words\r\n");
}
