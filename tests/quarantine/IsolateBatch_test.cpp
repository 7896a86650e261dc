// Isolating several files of one drive at once: the same results, records and copies as one
// isolateFile per file, and a kill anywhere in it loses no file.
#include "platform/ConfinedFolder.h"
#include "platform/FolderLock.h"
#include "platform/TextFile.h"
#include "quarantine/IsolateBatch.h"
#include "quarantine/MarnIsolateList.h"
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantineIndexes.h"
#include "quarantine/QuarantineStore.h"
#include "quarantine/RepairStore.h"
#include "quarantine/ScrambleCopy.h"
#include "support/StressRounds.h"
#include "support/TempDrives.h"
#include "util/Md5Text.h"

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using quarvel::platform::DriveText;
using quarvel::platform::NativePath;

using namespace quarvel::quarantine;
using quarvel::util::md5Text;

namespace {

// Gives each test a fresh drive and two ways to name a file on it: text() builds the drive-letter
// path that the quarantine functions take, native() the host path for checking the disk behind
// their back.
class IsolateBatchTest : public ::testing::Test {
protected:
    void SetUp() override { c = drives.add(); }
    std::string text(const std::string& rest) const { return TempDrives::text(c, rest); }
    std::filesystem::path native(const std::string& rest) const { return drives.folder(c) / rest; }
    std::filesystem::path store() const { return drives.folder(c) / ".KVXISOLateDrive"; }
    std::string indexText() const { return TempDrives::text(c, ".KVXISOLateDrive\\KVXISOLateFiles.desc"); }
    // The bytes quarantined for a path, unscrambled; nothing when there is no stored copy.
    std::optional<std::string> storedBytes(const std::string& path) const {
        // The copy's name is the MD5 of the path text, so a path must be spelled here just as it
        // was when the file was isolated.
        const std::string stored = TempDrives::text(c, ".KVXISOLateDrive\\" + md5Text(path) + ".isofile");
        if (!std::filesystem::exists(TempDrives::native(stored))) {
            return std::nullopt;
        }
        // Scrambling a second time with the same key gives the original bytes back. The result
        // goes to a scratch file outside the store, which the next call overwrites.
        const std::string back = text("unscrambled.bin");
        EXPECT_TRUE(scrambleCopy(stored, back, kScrambleKey));
        return TempDrives::read(native("unscrambled.bin"));
    }

    TempDrives drives;
    char c = 0;
};

// The number makes each content different and the padding varies the size: 7 gives "file 7" alone,
// 13 gives "file 13" and 6000 more bytes. A mixed-up or truncated copy therefore shows.
std::string payload(int i) {
    return "file " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7) * 1000, 'x');
}

// A batch of files isolated with delete by a child process, to be killed at any moment of it.
class IsolateBatchKills : public IsolateBatchTest {
protected:
    static constexpr int kFiles = 100; // two batches

    void SetUp() override {
        IsolateBatchTest::SetUp();
        for (int i = 0; i < kFiles; ++i) {
            files.push_back({text("in\\f" + std::to_string(i)), "Sig " + std::to_string(i)});
        }
    }
    std::filesystem::path source(int i) const { return native("in/f" + std::to_string(i)); }
    void writeSources() const {
        std::filesystem::remove_all(store());
        for (int i = 0; i < kFiles; ++i) {
            TempDrives::write(source(i), payload(i));
        }
    }
    pid_t runChild() const {
        const pid_t child = ::fork();
        if (child == 0) {
            forgetIndexes();
            static_cast<void>(isolateFiles(files, true));
            ::_exit(0);
        }
        return child;
    }
    // How long a whole run takes here, so that kills fall all over it.
    std::chrono::microseconds wholeRun() const {
        writeSources();
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        ::waitpid(runChild(), &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }
    // Sources written again, a run started and killed at a random moment of a whole run's time.
    void killedRun(std::mt19937& random, std::chrono::microseconds whole) const {
        writeSources();
        const pid_t child = runChild();
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, whole.count())(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    std::vector<MarnIsolateRequest> files;
};

} // namespace

TEST_F(IsolateBatchTest, EachFileEndsAsItsOwnIsolateWouldAndTheRestStay) {
    const char d = drives.add();
    TempDrives::write(drives.folder(d) / "else.txt", "elsewhere");
    std::filesystem::create_directories(native("folder"));
    std::vector<MarnIsolateRequest> files;
    for (int i = 0; i < 150; ++i) { // more than one batch
        TempDrives::write(native("in/f" + std::to_string(i)), payload(i));
        files.push_back({text("in\\f" + std::to_string(i)), "Sig." + std::to_string(i)});
    }
    files.push_back({text("in\\f3"), "given twice"}); // moved by then, as by a second isolateFile
    files.push_back({text("missing"), ""});
    files.push_back({TempDrives::text(d, "else.txt"), ""});
    files.push_back({text("folder"), ""});
    files.push_back({native("in/f4").string(), ""}); // a native path has no drive letter

    const auto batch = isolateFiles(files, true);
    ASSERT_TRUE(batch);
    const auto& results = *batch;
    ASSERT_EQ(results.size(), files.size());
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(results[i].isolated);
        EXPECT_EQ(results[i].error, 0);
        EXPECT_FALSE(std::filesystem::exists(native("in/f" + std::to_string(i))));
        EXPECT_EQ(storedBytes(files[i].path), payload(i));
    }
    EXPECT_FALSE(results[150].isolated);
    EXPECT_EQ(results[150].error, ENOENT);
    EXPECT_EQ(results[151].error, ENOENT);
    EXPECT_EQ(results[152].error, EXDEV);
    EXPECT_TRUE(std::filesystem::exists(drives.folder(d) / "else.txt"));
    EXPECT_FALSE(results[153].isolated); // a folder passes the existence test and fails to copy
    EXPECT_TRUE(std::filesystem::is_directory(native("folder")));
    EXPECT_EQ(results[154].error, EINVAL);

    forgetIndexes(); // as another process reads the store
    const auto listed = getIsolateFiles(std::string(1, c)).files;
    EXPECT_EQ(listed.size(), 150u);
    MarnIsolateList index;
    ASSERT_EQ(index.load(indexText()), IndexFileState::loaded);
    EXPECT_EQ(index.find(md5Text(text("in\\f3"))).info, "Sig.3");
    EXPECT_EQ(index.find(md5Text(text("in\\f7"))).info, "Sig.7");
    ASSERT_TRUE(unisolateFile(DriveText(text("in\\f7"))));
    EXPECT_EQ(TempDrives::read(native("in/f7")), payload(7));
}

TEST_F(IsolateBatchTest, AnUnreadableIndexStopsEveryFileBeforeAnythingIsCopied) {
    TempDrives::write(native("a"), "a");
    ASSERT_TRUE(isolateFile(DriveText(text("a")), "", false));
    TempDrives::write(store() / "KVXISOLateFiles.desc", "damaged");
    TempDrives::write(native("b"), "b");
    TempDrives::write(native("c"), "c");
    const auto results = isolateFiles({{text("b"), ""}, {text("c"), ""}}, true);
    ASSERT_TRUE(results);
    for (const auto& result : *results) {
        EXPECT_FALSE(result.isolated);
        EXPECT_EQ(result.error, EBADMSG);
    }
    EXPECT_EQ(TempDrives::read(native("b")), "b");
    EXPECT_EQ(TempDrives::read(store() / "KVXISOLateFiles.desc"), "damaged");
    EXPECT_FALSE(storedBytes(text("b")).has_value());
}

// A process killed anywhere in a batch: every source is still there whole, or its copy is in
// the store whole and the index records it.
TEST_F(IsolateBatchKills, AKillAnywhereLosesNoFile) {
    const auto whole = wholeRun();
    std::mt19937 random(99);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        killedRun(random, whole);

        MarnIsolateList index;
        const IndexFileState state = index.load(indexText());
        ASSERT_NE(state, IndexFileState::unreadable);
        for (int i = 0; i < kFiles; ++i) {
            if (std::filesystem::exists(source(i))) {
                EXPECT_EQ(TempDrives::read(source(i)), payload(i)) << i;
                continue;
            }
            EXPECT_EQ(index.find(md5Text(files[i].path)).path, files[i].path) << i;
            EXPECT_EQ(storedBytes(files[i].path), payload(i)) << i;
        }
    }
}

// An isolate in another process waits for a store that a failed first isolate here made and then
// removed, still empty: it opens the store at its place again instead of writing into the removed
// folder, and its file is stored.
TEST_F(IsolateBatchTest, AnIsolateWaitingForAStoreRemovedMeanwhileStoresItsFile) {
    std::filesystem::create_directories(store());
    TempDrives::write(native("f"), "f");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Forked before the lock is taken: a child holding the lock's descriptor would wait for itself.
    const pid_t child = ::fork();
    if (child == 0) {
        char go = 0;
        ::close(ready[1]);
        ::_exit(::read(ready[0], &go, 1) == 1 &&
                        (forgetIndexes(), isolateFile(DriveText(text("f")), "", true))
                    ? 0
                    : 1);
    }
    ::close(ready[0]);
    {
        const auto held = quarvel::platform::ConfinedFolder::open(
            NativePath(store().string()), quarvel::platform::ConfinedFolder::Missing::fail);
        ASSERT_TRUE(held);
        const auto lock = quarvel::platform::FolderLock::lock(*held);
        ASSERT_TRUE(lock);
        ASSERT_EQ(::write(ready[1], "g", 1), 1);
        ::usleep(300 * 1000); // the child opens the store and waits for its lock
        std::filesystem::remove(store());
    }
    ::close(ready[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(storedBytes(text("f")), "f");
    EXPECT_FALSE(std::filesystem::exists(native("f")));
}

// The same kills, and then the index removed or damaged before a listing and a repair: every
// file is still at its place whole, or listed with its path and text and restored byte for byte.
TEST_F(IsolateBatchKills, AKillAnywhereThenALostIndexLosesNoFile) {
    const auto whole = wholeRun();
    std::mt19937 random(2028);
    int restored = 0;
    int lost = 0;
    const int rounds = quarvel::test::stressRounds(20);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        killedRun(random, whole);
        const auto index = store() / "KVXISOLateFiles.desc";
        const int spoil = std::uniform_int_distribution<int>(0, 2)(random);
        if (spoil == 0) {
            std::filesystem::remove(index);
        } else if (spoil == 1 && std::filesystem::exists(index)) {
            TempDrives::write(index, "22 serialization::archive 18 damaged");
        }
        forgetIndexes(); // as the next process finds the store
        static_cast<void>(getIsolateFiles(std::string(1, c)));
        if (std::filesystem::exists(store())) {
            ASSERT_TRUE(!repairStore(std::string(1, c)).failure);
        }
        std::map<std::string, std::string> listed;
        for (const auto& file : getIsolateFiles(std::string(1, c)).files) {
            listed[file.path] = file.info;
        }
        for (int i = 0; i < kFiles; ++i) {
            if (listed.contains(files[i].path)) {
                EXPECT_EQ(listed[files[i].path], files[i].info);
                std::filesystem::remove(source(i));
                ASSERT_TRUE(unisolateFile(DriveText(files[i].path))) << i;
                ++restored;
            }
            EXPECT_EQ(TempDrives::read(source(i)), payload(i)) << i;
            lost += TempDrives::read(source(i)) == payload(i) ? 0 : 1;
        }
    }
    std::printf("[ kills    ] batch isolate: %d runs, %d files restored from the store, %d lost\n", rounds,
                restored, lost);
}
