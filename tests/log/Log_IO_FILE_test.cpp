/*
 * Exercises the file writer on real files in a temporary folder: a test opens it with a mode,
 * writes, closes and compares the bytes on disk. The mode decides whether old content stays,
 * whether a line feed is stored as CR LF and whether an unfinished last line is ended first.
 * Writes are buffered, so a file is read back only after a flush, a close or a call that has to
 * write the buffer out itself. The later tests cover backing up and emptying an open log, and two
 * writers that share one file.
 */
#include "Log_Test_Locale.h"
#include "log/Log_IO_FILE.h"
#include "log/Log_Uni_Type.h"
#include "log/Log_Win32_Process_Mutex.h"
#include "support/ScopedLocale.h"
#include "support/TempDirTest.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The base supplies the temporary folder m_dir and the helpers used below; the class exists to
// give the suite its name.
class Log_IO_FILE_Test : public quarvel::test::TempDirTest {};

} // namespace

TEST_F(Log_IO_FILE_Test, OpenModesAndTheLineEndRepairOfModeZero) {
    struct Case {
        int mode;
        const char* before; // nullptr: no file yet
        const char* after;  // after open and writing "x\n"
    };
    // In mode 0 the last byte of the old file decides. "old\r" does not end in a line feed, so a
    // whole CR LF is added and two CRs stand in a row. Modes 7 and -1 stand for values outside 0
    // to 3, which still open the file.
    const Case cases[] = {
        {0, nullptr, "x\r\n"},          {0, "", "x\r\n"},
        {0, "old", "old\r\nx\r\n"},     // unfinished line ended first
        {0, "old\r\n", "old\r\nx\r\n"}, // ends in a line feed: nothing added
        {0, "old\n", "old\nx\r\n"},     // a bare line feed ends a line too
        {0, "old\r", "old\r\r\nx\r\n"}, // a CR alone does not
        {1, "old", "oldx\n"},           // binary append: never repaired
        {2, "old\r\n", "x\r\n"},        // emptied, text
        {3, "old\r\n", "x\n"},          // emptied, binary
        {7, "old", "oldx\r\n"},         // other modes: append text without repair
        {-1, "old", "oldx\r\n"},
    };
    for (const Case& c : cases) {
        const std::string file = path("modes.log");
        // Each case starts from a known state; removing a file that does not exist is no error.
        fs::remove(file);
        if (c.before != nullptr) {
            put(file, c.before);
        }
        Log_IO_FILE io;
        ASSERT_EQ(io.open(file.c_str(), nullptr, c.mode, 0), 0) << "mode " << c.mode;
        EXPECT_GE(io.write_text("x\n"), 0);
        io.close();
        EXPECT_EQ(bytes(file), c.after)
            << "mode " << c.mode << " over \"" << (c.before ? c.before : "(none)") << "\"";
    }
}

TEST_F(Log_IO_FILE_Test, ClosedWriterDoesNothing) {
    Log_IO_FILE io;
    const wchar_t wide[] = L"w";
    EXPECT_EQ(io.stream(), nullptr);
    EXPECT_EQ(io.size(), 0);
    // A closed writer answers 0 to writes, and write_text also returns 0 when it succeeds, so that
    // result does not prove that text was stored.
    EXPECT_EQ(io.write("abc", 3), 0);
    EXPECT_EQ(io.write_text("abc"), 0);
    EXPECT_EQ(io.write_wide(wide), 0);
    EXPECT_EQ(io.truncate(), -1);
    io.flush();
    EXPECT_NE(io.backup_and_truncate(path("copy.log").c_str()), 0) << "nothing to copy";
    EXPECT_FALSE(fs::exists(path("copy.log")));
    EXPECT_EQ(io.close(), 0);
}

TEST_F(Log_IO_FILE_Test, FailedOpenReportsTheErrorAndChangesNothing) {
    fs::create_directory(m_dir / "folder");
    Log_IO_FILE io;
    EXPECT_EQ(io.open(path("missing/dir/a.log").c_str(), nullptr, 0, 0), ENOENT);
    // Opening a folder reports EACCES, although POSIX itself gives EISDIR when a directory is
    // opened for writing.
    EXPECT_EQ(io.open(path("folder").c_str(), nullptr, 0, 0), EACCES);
    EXPECT_EQ(io.open(nullptr, nullptr, 0, 0), EINVAL);
    EXPECT_EQ(io.stream(), nullptr);
    EXPECT_EQ(io.write_text("lost\n"), 0);

    // The mutex is never opened; the test only compares the address that get_lock() returns.
    Log_Win32_Process_Mutex lock;
    ASSERT_EQ(io.open(path("a.log").c_str(), &lock, 1, 0), 0);
    EXPECT_EQ(io.get_lock(), &lock);
    // Reopening with a bad name must give up neither the current file nor its lock: the next write
    // still lands in a.log.
    EXPECT_EQ(io.open(path("missing/b.log").c_str(), nullptr, 1, 0), ENOENT);
    EXPECT_EQ(io.get_lock(), &lock);
    EXPECT_EQ(io.write_text("kept\n"), 0);
    io.close();
    EXPECT_EQ(bytes(path("a.log")), "kept\n");
}

TEST_F(Log_IO_FILE_Test, TextModesStoreCrLfAndBinaryModesBytesUnchanged) {
    struct Case {
        int mode;
        const char* stored;
    };
    for (const Case c : {Case{0, "a\r\n\r\nb\r\nraw\r\n"}, Case{1, "a\n\nb\nraw\n"},
                         Case{2, "a\r\n\r\nb\r\nraw\r\n"}, Case{3, "a\n\nb\nraw\n"}}) {
        const std::string file = path("text.log");
        fs::remove(file);
        Log_IO_FILE io;
        ASSERT_EQ(io.open(file.c_str(), nullptr, c.mode, 0), 0);
        EXPECT_GE(io.write_text("a\n\nb\n"), 0);
        // The result counts the caller's bytes: 4, even where the text modes store 5.
        EXPECT_EQ(io.write("raw\n", 4), 4);
        // The size counts stored bytes, CRs included, and takes in text not yet flushed: 13 in
        // modes 0 and 2, 9 in modes 1 and 3.
        EXPECT_EQ(io.size(), static_cast<std::int32_t>(std::strlen(c.stored))) << "mode " << c.mode;
        io.close();
        EXPECT_EQ(bytes(file), c.stored) << "mode " << c.mode;
    }
}

TEST_F(Log_IO_FILE_Test, WideTextIsConvertedNotWrittenWide) {
    const wchar_t text[] = L"a\u00e9\U0001F600\n";
    {
        const log_test::Sample_Locale& sample = log_test::sample_locale();
        quarvel::test::ScopedLocale locale(sample.name);
        ASSERT_TRUE(locale.ok());
        Log_IO_FILE io;
        // In a text mode wide characters are converted with the C locale in force, so the sample
        // locale must be set before the write.
        ASSERT_EQ(io.open(path("locale.log").c_str(), nullptr, 2, 0), 0);
        EXPECT_EQ(io.write_wide((std::wstring(sample.text) + L"\n").c_str()), 0);
        EXPECT_GE(io.write_text("narrow\n"), 0) << "the stream stays byte oriented";
        io.close();
        EXPECT_EQ(bytes(path("locale.log")), std::string(sample.bytes) + "\r\nnarrow\r\n");
    }
    {
        quarvel::test::ScopedLocale c_locale("C");
        Log_IO_FILE io;
        ASSERT_EQ(io.open(path("ascii.log").c_str(), nullptr, 0, 0), 0);
        // The conversion stops at U+20AC and reports EOF, but the "a" before it has already been
        // accepted and stays in the file.
        EXPECT_EQ(io.write_wide(L"a\u20ac\n"), EOF) << "no multibyte form in the C locale";
        io.close();
        EXPECT_EQ(bytes(path("ascii.log")), "a") << "the characters before the first that has none";
    }
    {
        Log_IO_FILE io;
        ASSERT_EQ(io.open(path("utf16.log").c_str(), nullptr, 3, 0), 0);
        EXPECT_EQ(io.write_wide(text), 0);
        io.close();
        // Mode 3 stores UTF-16 with the low byte first and no CR. U+1F600 becomes the pair D83D
        // DE00, stored as 3D D8 00 DE, so five units make 10 bytes. The length is given because
        // the text contains zero bytes.
        EXPECT_EQ(bytes(path("utf16.log")), std::string("a\0\xE9\0\x3D\xD8\x00\xDE\n\0", 10));
    }
}

TEST_F(Log_IO_FILE_Test, WritesAppendAndSizeSeesWhatOtherHandlesAppended) {
    const std::string file = path("shared.log");
    for (const int mode : {0, 2}) {
        fs::remove(file);
        Log_IO_FILE io;
        ASSERT_EQ(io.open(file.c_str(), nullptr, mode, 0), 0);
        io.write_text("one\n");
        // Without this flush "one" could still be in the buffer and would land behind the other
        // handle's text.
        io.flush();
        append(file, "other\r\n");
        // "one\r\n" has 5 bytes and "other\r\n" 7; "two\r\n" then brings the total to 17. The size
        // therefore comes from the file and not from a count of this writer's own output.
        EXPECT_EQ(io.size(), 12);
        io.write_text("two\n");
        EXPECT_EQ(io.size(), 17);
        std::rewind(io.stream()); // a moved position does not change where writes land
        io.write_text("three\n");
        io.close();
        EXPECT_EQ(bytes(file), "one\r\nother\r\ntwo\r\nthree\r\n") << "mode " << mode;
    }
}

TEST_F(Log_IO_FILE_Test, TruncateEmptiesTheFileAndKeepsItOpen) {
    const std::string file = path("cut.log");
    Log_IO_FILE io;
    ASSERT_EQ(io.open(file.c_str(), nullptr, 0, 0), 0);
    io.write_text("before\n");
    // The text was not flushed before, so emptying must also deal with what is buffered, or it
    // would appear in the file later.
    EXPECT_EQ(io.truncate(), 0);
    EXPECT_EQ(io.size(), 0);
    io.write_text("after\n");
    io.close();
    EXPECT_EQ(bytes(file), "after\r\n");
}

TEST_F(Log_IO_FILE_Test, BackupAndTruncate) {
    struct Case {
        // The log is always live.log. A target that equals its name, letter case aside, means
        // there is nothing to copy, yet the log is emptied all the same.
        const char* name;
        std::string target;
        const char* target_before; // nullptr: none
        bool copies;
    };
    const Case cases[] = {
        {"same name, other letter case", path("LIVE.LOG"), nullptr, false},
        {"same name", path("live.log"), nullptr, false},
        {"new name", path("live_backup.log"), nullptr, true},
        {"existing target", path("old_backup.log"), "an old backup that is longer than the log", true},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case makes the count of its entries below exact.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        if (c.target_before != nullptr) {
            put(c.target, c.target_before);
        }
        const std::string live = path("live.log");
        Log_IO_FILE io;
        ASSERT_EQ(io.open(live.c_str(), nullptr, 0, 0), 0);
        io.write_text("line 1\n");
        io.write_text("line 2\n"); // still buffered: the backup must hold it

        EXPECT_EQ(io.backup_and_truncate(c.target.c_str()), 0) << c.name;
        EXPECT_EQ(io.size(), 0) << c.name;
        EXPECT_NE(io.stream(), nullptr) << c.name;
        if (c.copies) {
            // The old backup was longer than the log, so this also shows that no tail of it
            // remains.
            EXPECT_EQ(bytes(c.target), "line 1\r\nline 2\r\n") << c.name;
        } else {
            // The only entry is the log itself, so no file appeared under the other spelling.
            EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1) << c.name;
        }
        io.write_text("line 3\n");
        io.close();
        EXPECT_EQ(bytes(live), "line 3\r\n") << c.name;
    }
}

TEST_F(Log_IO_FILE_Test, FailedBackupLeavesTheLogAsItWas) {
    const std::string live = path("live.log");
    Log_IO_FILE io;
    ASSERT_EQ(io.open(live.c_str(), nullptr, 0, 0), 0);
    io.write_text("keep me\n");
    // The log is emptied only after a successful copy: it keeps its 9 bytes "keep me\r\n" and goes
    // on taking text.
    EXPECT_EQ(io.backup_and_truncate(path("no/such/dir/b.log").c_str()), ENOENT);
    EXPECT_EQ(io.size(), 9);
    io.write_text("and me\n");
    io.close();
    EXPECT_EQ(bytes(live), "keep me\r\nand me\r\n");
}

TEST_F(Log_IO_FILE_Test, LoggerCoreWriterIsItsOwnTypeAndDeletesThroughTheFileWriter) {
    using Writer = Log_Uni_Type<Log_IO_FILE, __LOG_TOK_Log_IO_FILE_Vantor_LoggerLog_IO_FILE__>;
    // A token serves only to tell instantiations apart: another one gives another type, and the
    // size check shows that it adds no data.
    struct Other_Token {};
    static_assert(std::is_base_of_v<Log_IO_FILE, Writer>);
    static_assert(!std::is_same_v<Writer, Log_Uni_Type<Log_IO_FILE, Other_Token>>);
    static_assert(sizeof(Writer) == sizeof(Log_IO_FILE));
    static_assert(std::has_virtual_destructor_v<Log_IO_FILE>);
    static_assert(!std::is_destructible_v<Log_IO>, "deleting through the interface must not compile");

    // The pointer has the base type on purpose: deletion must reach the derived object through the
    // virtual destructor.
    std::unique_ptr<Log_IO_FILE> writer(new Writer);
    Log_IO* io = writer.get();
    ASSERT_EQ(io->open(path("core.log").c_str(), nullptr, 0, 0), 0);
    io->write_text("open at deletion\n");
    // Nothing has flushed or closed the file, so the buffered line gets to disk only if the
    // destructor does it.
    writer.reset(); // closes the file on the way
    EXPECT_EQ(bytes(path("core.log")), "open at deletion\r\n");
}

TEST_F(Log_IO_FILE_Test, BackupOntoTheLogItselfUnderAnotherSpellingFailsAndKeepsTheLog) {
    // "sub" must exist, or the path "sub/../live.log" would not resolve at all.
    fs::create_directory(m_dir / "sub");
    const std::string live = path("live.log");
    Log_IO_FILE io;
    ASSERT_EQ(io.open(live.c_str(), nullptr, 0, 0), 0);
    io.write_text("keep me\n");
    // The two names differ as text, so this is not treated as the same-name case. Copying has to
    // fail before the target is opened for overwriting, because that would destroy the log.
    EXPECT_NE(io.backup_and_truncate(path("sub/../live.log").c_str()), 0);
    io.write_text("and me\n");
    io.close();
    EXPECT_EQ(bytes(live), "keep me\r\nand me\r\n");
}

TEST_F(Log_IO_FILE_Test, LinesOfTwoWritersOfOneFileNeverCutEachOther) {
    // Two writers (two processes logging to one file, say) appending in turns: however the
    // buffers fill, each line reaches the file in one piece.
    const std::string file = path("two_writers.log");
    Log_IO_FILE first;
    Log_IO_FILE second;
    ASSERT_EQ(first.open(file.c_str(), nullptr, 0, 0), 0);
    // The first writer stores CR LF (mode 0) and this one a bare line feed (mode 1), which is why
    // the reader below drops a trailing CR.
    ASSERT_EQ(second.open(file.c_str(), nullptr, 1, 0), 0);
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i) {
        const std::size_t length = (i == 200 ? 300000 : 37 + static_cast<std::size_t>(i * 131 % 1500));
        // The number at the end makes each line unique, so the set below holds all 400.
        lines.push_back(std::string(length, static_cast<char>('a' + i % 26)) + " " + std::to_string(i));
        Log_IO_FILE& writer = i % 3 == 0 ? second : first;
        if (i % 2 == 0) {
            ASSERT_GE(writer.write_text((lines.back() + "\n").c_str()), 0);
        } else {
            const std::string line = lines.back() + "\n";
            ASSERT_EQ(writer.write(line.data(), line.size()), static_cast<int>(line.size()));
        }
    }
    first.close();
    second.close();

    std::ifstream in(file, std::ios::binary);
    // A set, because the order in the file depends on when each writer's buffer is written out;
    // only whole lines are required.
    std::set<std::string> expected(lines.begin(), lines.end());
    std::size_t seen = 0;
    for (std::string line; std::getline(in, line); ++seen) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        EXPECT_EQ(expected.count(line), 1u) << "a cut or mixed line of " << line.size() << " bytes";
    }
    // The loop rejects damaged lines, and this count catches missing or extra ones.
    EXPECT_EQ(seen, lines.size());
}
