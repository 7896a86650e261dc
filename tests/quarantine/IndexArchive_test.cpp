// The index's own codec against the archive library: every text the library writes reads to the
// same entries, and every set of entries is written to the library's bytes, through the index
// file too.
#include "platform/TextMode.h"
#include "quarantine/IndexArchive.h"
#include "quarantine/MarnIsolateList.h"
#include "support/BoostIndexArchive.h"
#include "support/TempDrives.h"

#include <gtest/gtest.h>
#include <random>

using namespace quarvel::quarantine;
using quarvel::test::boostRead;
using quarvel::test::boostWritten;

namespace {

// Texts made to trip a delimited reading: spaces, line breaks, NUL, bytes above 127, digits.
std::string randomText(std::mt19937& random, std::size_t longest) {
    // The NUL is appended by itself, since a string built from the literal would stop at it.
    static const std::string kTricky = std::string(" \n\r\r\n\t\\0123456789:") + std::string(1, '\0');
    std::uniform_int_distribution<std::size_t> length(0, longest);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> high(0x80, 0xff);
    std::uniform_int_distribution<int> printable(0x20, 0x7e);
    std::uniform_int_distribution<std::size_t> tricky(0, kTricky.size() - 1);
    std::string text(length(random), ' ');
    for (char& c : text) {
        // Kinds 2 and 3 both fall to the default, so about half the characters are printable, a
        // quarter are above 127 and a quarter come from the tricky set.
        switch (kind(random)) {
        case 0:
            c = static_cast<char>(high(random));
            break;
        case 1:
            c = kTricky[tricky(random)];
            break;
        default:
            c = static_cast<char>(printable(random));
            break;
        }
    }
    return text;
}

// Draws up to `most` entries. The loop goes by the size reached and not by the number of draws, so
// a skipped empty key is made up for by another draw. Path and info may be empty, which covers
// strings of length zero.
IndexEntries randomEntries(std::mt19937& random, std::size_t most) {
    IndexEntries entries;
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, most)(random);
    while (entries.size() < count) {
        std::string key = randomText(random, 24);
        if (key.empty()) {
            continue; // the index never holds an empty key
        }
        MarnIsolateModel entry;
        entry.path = randomText(random, 60);
        entry.info = randomText(random, 30);
        entries.emplace(std::move(key), std::move(entry));
    }
    return entries;
}

// The library's bytes with the version this codec writes in the header, should the library on
// this machine write another.
std::string withOurVersion(std::string text) {
    // The version is the number between the head and the next space: in "22 serialization::archive
    // 19 0 0" the "19" is replaced and the rest stays byte for byte.
    const std::string head = "22 serialization::archive ";
    const auto end = text.find(' ', head.size());
    return text.replace(head.size(), end - head.size(), "18");
}

void expectSameEntries(const IndexEntries& got, const IndexEntries& want) {
    // The sizes must agree before the loop, which tests only the end of `got` while it advances
    // both iterators. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(got.size(), want.size());
    for (auto one = got.begin(), other = want.begin(); one != got.end(); ++one, ++other) {
        EXPECT_EQ(one->first, other->first);
        EXPECT_EQ(one->second.path, other->second.path);
        EXPECT_EQ(one->second.info, other->second.info);
        // Checked on `got` alone, because `want` may carry a mark that was set to show it is not
        // stored.
        EXPECT_FALSE(one->second.marked);
    }
}

} // namespace

TEST(IndexArchive, ReadsAndWritesExactlyWhatTheArchiveLibraryDoes) {
    // The fixed seed makes a failing round come up again on the next run with the same standard
    // library.
    std::mt19937 random(20261226);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // Rounds 0, 10, 20 and so on draw up to 300 entries, the others up to 12, so small and
        // empty sets are frequent.
        IndexEntries entries = randomEntries(random, round % 10 == 0 ? 300 : 12);
        if (round % 3 == 0 && !entries.empty()) {
            entries.begin()->second.marked = true; // a mark is never stored
        }
        const std::string boost = boostWritten(entries);
        const std::string ours = writeIndexArchive(entries);
        ASSERT_EQ(ours, withOurVersion(boost));
        // The library's text is read with its own version number in place, so the reader has to
        // accept that one as well as 18. The other direction, the library reading our text,
        // follows below.
        const auto read = readIndexArchive(boost);
        ASSERT_TRUE(read.has_value());
        expectSameEntries(*read, entries);
        expectSameEntries(boostRead(ours), entries);
    }
}

TEST(IndexArchive, TheIndexFileHoldsTheArchiveLibrarysBytesInTextMode) {
    TempDrives drives;
    const char c = drives.add();
    const std::string file = TempDrives::text(c, "KVXISOLateFiles.desc");
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const IndexEntries entries = randomEntries(random, 20);
        // The version is set first and the line ends are converted last, as the final step before
        // the disk. A line feed inside an entry thus takes two bytes in the file, while its length
        // prefix still counts one.
        const std::string boost = quarvel::platform::toTextMode(withOurVersion(boostWritten(entries)));

        MarnIsolateList writer;
        for (const auto& [key, entry] : entries) {
            writer.put(key, entry);
        }
        ASSERT_TRUE(writer.save(file));
        EXPECT_EQ(TempDrives::read(TempDrives::native(file)), boost);

        TempDrives::write(TempDrives::native(file), boost); // a file the library wrote
        // A separate list does the reading, so nothing put into the writer can stand in for what
        // the file holds.
        MarnIsolateList reader;
        ASSERT_EQ(reader.load(file), IndexFileState::loaded);
        expectSameEntries(reader.entries(), entries);
    }
}

TEST(IndexArchive, ALargeIndexIsTheLibrarysBytesToo) {
    IndexEntries entries;
    for (int i = 0; i < 20000; ++i) {
        char key[17];
        // The product wraps at 32 bits, and as the factor is odd, different values of i give
        // different keys. They do not rise with i: 1 gives 000000009e3779b1 and 2 gives
        // 000000003c6ef362. Sixteen digits and the NUL fill the buffer exactly.
        std::snprintf(key, sizeof key, "%016x", i * 2654435761u);
        MarnIsolateModel entry;
        entry.path = "C:\\Users\\someone\\Downloads\\folder " + std::to_string(i) + "\\file.exe";
        // Every seventh info is empty, so zero lengths occur throughout the large index too.
        entry.info = i % 7 == 0 ? "" : "Win.Test.EICAR_HDB-1";
        entries.emplace(key, entry);
    }
    const std::string boost = boostWritten(entries);
    EXPECT_EQ(writeIndexArchive(entries), withOurVersion(boost));
    const auto read = readIndexArchive(boost);
    ASSERT_TRUE(read.has_value());
    expectSameEntries(*read, entries);
}
