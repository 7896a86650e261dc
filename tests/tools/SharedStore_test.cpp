// One quarantine store used by several processes at once: the real quarvel binary beside a host
// (this test process, through libquarvel.so) that stays alive. Every file must end up as its
// source, a stored copy that restores to the same bytes, or restored; nothing else is left.
#include "CliTest.h"
#include "quarvel/Quarvel.h"
#include "support/ScopedEnv.h"
#include "support/StressRounds.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <gmock/gmock.h>
#include <map>
#include <random>
#include <set>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace quarvel::test {
namespace {

using ::testing::HasSubstr;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SharedStore : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        m_drives.emplace("QUARVEL_DRIVES", "Q=" + root().string());
    }
    CliOptions onDriveQ() const { return withEnv("QUARVEL_DRIVES=Q=" + root().string()); }
    std::filesystem::path store() const { return root() / ".KVXISOLateDrive"; }

    // Files of distinct contents under folder; remembered for lostFiles.
    std::vector<std::string> makeFiles(const std::string& folder, int count, std::size_t size = 64,
                                       const std::string& extra = "") {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const std::string name = folder + "/f" + std::to_string(i);
            std::string content = name + extra + "\n";
            content.resize(std::max(size, content.size()), static_cast<char>('a' + i % 26));
            paths.push_back(file(name, content));
            m_contents[path(name)] = content;
        }
        return paths;
    }
    static std::string driveForm(const std::string& native, const std::filesystem::path& root) {
        std::string rest = native.substr(root.string().size() + 1);
        std::replace(rest.begin(), rest.end(), '/', '\\');
        return "Q:\\" + rest;
    }

    // Restores every listed file through the host and returns the files that are neither a
    // source with its bytes nor restored with them.
    std::vector<std::string> lostFiles() {
        std::set<std::string> listed;
        for (const auto& item : Quarvel::getIsolateFiles("Q")) {
            listed.insert(item.path);
        }
        std::vector<std::string> lost;
        for (const auto& [native, content] : m_contents) {
            const std::string text = driveForm(native, root());
            if (std::filesystem::exists(native) && readFile(native) == content) {
                continue; // still the source (a listed copy of it may exist too)
            }
            if (listed.count(text) == 0 || !Quarvel::unisolateFile(text) || readFile(native) != content) {
                lost.push_back(native);
            }
        }
        return lost;
    }

    // Files outside the store that are not among the test's own: leftovers of a copy.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> stray;
        for (auto it = std::filesystem::recursive_directory_iterator(root()); it != decltype(it)(); ++it) {
            if (it->path() == store()) {
                it.disable_recursion_pending();
            } else if (it->is_regular_file() && m_contents.count(it->path().string()) == 0) {
                stray.push_back(it->path().string());
            }
        }
        return stray;
    }

    // How long a whole command takes from its start here (a sanitizer build is many times
    // slower), and a moment anywhere in such a run, so that kills land anywhere in it.
    std::chrono::microseconds wholeRun(std::vector<std::string> args) const {
        const auto start = std::chrono::steady_clock::now();
        const auto run = runCli(std::move(args), onDriveQ());
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }
    static std::chrono::microseconds killPoint(std::mt19937& random, std::chrono::microseconds whole) {
        return std::chrono::microseconds(random() % (whole.count() * 11 / 10 + 1));
    }

    std::map<std::string, std::string> m_contents;

private:
    std::optional<ScopedEnv> m_drives;
};

TEST_F(SharedStore, TwoCommandsIsolatingWithDeleteAtOnceLoseNothing) {
    for (int round = 0, n = stressRounds(3); round < n; ++round) {
        std::vector<std::string> first = {"isolate", "--delete", "--"};
        std::vector<std::string> second = first;
        for (const auto& p : makeFiles("a" + std::to_string(round), 200)) {
            first.push_back(p);
        }
        for (const auto& p : makeFiles("b" + std::to_string(round), 200)) {
            second.push_back(p);
        }
        CliProcess one(first, onDriveQ());
        CliProcess two(second, onDriveQ());
        const auto a = one.finish();
        const auto b = two.finish();
        ASSERT_EQ(a.exitStatus, 0) << a.err;
        ASSERT_EQ(b.exitStatus, 0) << b.err;
        EXPECT_EQ(Quarvel::getIsolateFiles("Q").size(), 400u * (round + 1)) << "round " << round;
    }
    EXPECT_THAT(lostFiles(), ::testing::IsEmpty());
    EXPECT_THAT(strayFiles(), ::testing::IsEmpty());
}

TEST_F(SharedStore, TwoScansMovingDetectionsOfOneDriveLoseNothing) {
    makeFiles("one", 150, 64, kMarkerText);
    makeFiles("two", 150, 64, kMarkerText);
    CliProcess one({"scan", "--move", path("one")}, onDriveQ());
    CliProcess two({"scan", "--move", path("two")}, onDriveQ());
    const auto a = one.finish();
    const auto b = two.finish();
    EXPECT_EQ(a.exitStatus, 1) << a.err;
    EXPECT_EQ(b.exitStatus, 1) << b.err;
    EXPECT_EQ(Quarvel::getIsolateFiles("Q").size(), 300u);
    EXPECT_THAT(lostFiles(), ::testing::IsEmpty());
}

// The host lists (and so holds the index in memory), the command moves files in, the host lists
// again: the host sees what the command did instead of deleting it as orphans.
TEST_F(SharedStore, AHostThatListedBeforeSeesWhatTheCommandMovedIn) {
    const auto own = makeFiles("host", 1);
    ASSERT_TRUE(Quarvel::isolateFile(driveForm(own[0], root()), "host's", true));
    ASSERT_EQ(Quarvel::getIsolateFiles("Q").size(), 1u);

    std::vector<std::string> args = {"isolate", "--delete", "--info", "cli's"};
    for (const auto& p : makeFiles("cli", 50)) {
        args.push_back(p);
    }
    const auto run = runCli(args, onDriveQ());
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    const auto listed = Quarvel::getIsolateFiles("Q");
    EXPECT_EQ(listed.size(), 51u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store()), {}), 52)
        << "51 copies and the index";
    // And the command sees what the host does next.
    ASSERT_TRUE(Quarvel::unisolateFile(driveForm(own[0], root())));
    EXPECT_THAT(runCli({"list", "Q"}, onDriveQ()).out, ::testing::Not(HasSubstr("host's")));
    EXPECT_THAT(lostFiles(), ::testing::IsEmpty());
}

TEST_F(SharedStore, ListingsRacingAnIsolateTouchNothingItWrites) {
    std::vector<std::string> args = {"isolate", "--delete", "--"};
    for (const auto& p : makeFiles("race", 200, 32 << 10)) {
        args.push_back(p);
    }
    CliProcess isolating(args, onDriveQ());
    int listings = 0;
    // Until the command has reported every file: a listing, then a short wait for its next line.
    for (int reported = 0; reported < 200 && listings < 20000; ++listings) {
        Quarvel::getIsolateFiles("Q");
        reported += isolating.nextOutLine(std::chrono::milliseconds(2)) ? 1 : 0;
    }
    const auto run = isolating.finish();
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_GT(listings, 1);
    EXPECT_EQ(Quarvel::getIsolateFiles("Q").size(), 200u);
    EXPECT_THAT(lostFiles(), ::testing::IsEmpty());
}

// Commands killed at any moment of a copy, then one listing: nothing of the files' contents is
// left outside the store, and every file is its source or restorable.
TEST_F(SharedStore, KilledIsolatesAndRestoresLeaveNothingBehindAndLoseNothing) {
    std::mt19937 random(12345);
    const auto sample = makeFiles("sample", 1, 6 << 20)[0];
    const auto isolateTime = wholeRun({"isolate", "--delete", sample});
    const auto restoreTime = wholeRun({"restore", sample});
    const auto files = makeFiles("big", stressRounds(12), 6 << 20);
    for (const auto& native : files) {
        const std::string text = driveForm(native, root());
        for (int attempt = 0; attempt < 4; ++attempt) {
            const bool stored = !std::filesystem::exists(native);
            CliProcess child(stored ? std::vector<std::string>{"restore", native}
                                    : std::vector<std::string>{"isolate", "--delete", native},
                             onDriveQ());
            std::this_thread::sleep_for(killPoint(random, stored ? restoreTime : isolateTime));
            child.signal(SIGKILL);
            child.finish();
            Quarvel::getIsolateFiles("Q");
            EXPECT_THAT(strayFiles(), ::testing::IsEmpty()) << text << " attempt " << attempt;
        }
    }
    EXPECT_THAT(lostFiles(), ::testing::IsEmpty());
    EXPECT_THAT(strayFiles(), ::testing::IsEmpty());
}

// Forced restores over an existing file killed at any moment: the folder holds the old file or the
// restored one and nothing else (no temporary, readable or not), and a copy not in place is
// still stored and restorable.
TEST_F(SharedStore, KilledForcedRestoresLeaveTheOldFileOrTheNewAndNoTemporary) {
    std::mt19937 random(24680);
    std::string quarantined = "quarantined\n";
    quarantined.resize(2 << 20, 'q');
    const std::string old = "the file written since\n";
    const std::string native = file("over/f", quarantined);
    const std::string text = driveForm(native, root());
    m_contents[native] = quarantined;
    ASSERT_TRUE(Quarvel::isolateFile(text, "", false));
    const auto restoreTime = wholeRun({"restore", "--force", native});
    int keptOld = 0;
    int restored = 0;
    int between = 0;
    for (int round = 0, n = stressRounds(40); round < n; ++round) {
        const auto listed = Quarvel::getIsolateFiles("Q");
        if (std::ranges::find(listed, text, &MarnIsolateFile::path) == listed.end()) {
            ASSERT_TRUE(Quarvel::isolateFile(text, "", false)) << "round " << round;
        }
        file("over/f", old);
        CliProcess child({"restore", "--force", native}, onDriveQ());
        std::this_thread::sleep_for(killPoint(random, restoreTime));
        child.signal(SIGKILL);
        child.finish();

        std::set<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(path("over"))) {
            names.insert(item.path().filename().string());
        }
        EXPECT_TRUE(names.empty() || names == std::set<std::string>{"f"}) << "round " << round;
        const bool stands = std::filesystem::exists(native);
        const std::string now = stands ? readFile(native) : "";
        EXPECT_TRUE(!stands || now == old || now == quarantined) << "round " << round;
        const auto after = Quarvel::getIsolateFiles("Q");
        const bool stored = std::ranges::find(after, text, &MarnIsolateFile::path) != after.end();
        if (stands && now == quarantined) {
            ++restored;
        } else {
            EXPECT_TRUE(stored) << "round " << round << ": neither in place nor stored";
            ++(stands ? keptOld : between);
        }
    }
    std::printf("[ killed restores ] %d kept the old file, %d restored, %d between removing the old and "
                "linking the new (the copy stored)\n",
                keptOld, restored, between);
    // What is stored comes back whole.
    if (!Quarvel::getIsolateFiles("Q").empty()) {
        std::filesystem::remove(native);
        ASSERT_TRUE(Quarvel::unisolateFile(text));
    }
    EXPECT_TRUE(readFile(native) == quarantined) << "not the quarantined bytes";
}

// Commands killed while they replace the stored copy of a path with a newer one (the older copy
// is swapped out and freed off the command's path), then one listing: the store holds the older
// copy or the newer one, whole, and nothing else.
TEST_F(SharedStore, KilledReisolationsKeepTheOlderCopyOrTheNewerAndNothingElse) {
    std::mt19937 random(6789);
    const auto contentOf = [](int generation) {
        std::string content = "generation " + std::to_string(generation) + "\n";
        content.resize(6 << 20, static_cast<char>('a' + generation % 26));
        return content;
    };
    const std::string native = file("big/f", contentOf(0));
    const std::string text = driveForm(native, root());
    m_contents[native] = contentOf(0); // the test's own file, for strayFiles
    ASSERT_TRUE(Quarvel::isolateFile(text, "generation 0", false));
    std::string stored = contentOf(0);
    const auto reisolateTime = wholeRun({"isolate", "--force", native});
    for (int generation = 1, n = stressRounds(12); generation <= n; ++generation) {
        const std::string newer = contentOf(generation);
        file("big/f", newer);
        CliProcess child({"isolate", "--force", native}, onDriveQ());
        std::this_thread::sleep_for(killPoint(random, reisolateTime));
        child.signal(SIGKILL);
        child.finish();
        ASSERT_EQ(Quarvel::getIsolateFiles("Q").size(), 1u) << "generation " << generation;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store()), {}), 2) // the index, the copy
            << "generation " << generation;
        EXPECT_THAT(strayFiles(), ::testing::IsEmpty());
        // What is stored comes back whole: the older copy or the newer one.
        std::filesystem::remove(native);
        ASSERT_TRUE(Quarvel::unisolateFile(text)) << "generation " << generation;
        const std::string back = readFile(native);
        EXPECT_TRUE(back == stored || back == newer) << "generation " << generation;
        ASSERT_TRUE(Quarvel::isolateFile(text, "generation " + std::to_string(generation), false));
        stored = back;
    }
}

// A name holding a backslash names that one file, in the command and in a folder scan.
TEST_F(SharedStore, NamesWithBackslashesAreTheFilesNamedAndNoOthers) {
    const auto innocent = file("x/a/b", "innocent\n");
    const auto odd = file("x/a\\b", std::string("odd ") + kMarkerText + "\n");
    auto run = runCli({"isolate", "--delete", odd}, onDriveQ());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(odd));
    EXPECT_EQ(readFile(innocent), "innocent\n");
    run = runCli({"restore", odd}, onDriveQ());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(readFile(odd), std::string("odd ") + kMarkerText + "\n");

    const auto important = file("important.txt", "important\n");
    const auto evil = file("downloads/evil\\..\\..\\important.txt", std::string("evil ") + kMarkerText);
    run = runCli({"scan", "--move", path("x"), path("downloads")}, onDriveQ());
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(odd));
    EXPECT_FALSE(std::filesystem::exists(evil));
    EXPECT_EQ(readFile(innocent), "innocent\n");
    EXPECT_EQ(readFile(important), "important\n");
    EXPECT_EQ(Quarvel::getIsolateFiles("Q").size(), 2u);
}

TEST_F(SharedStore, TheStoreIsKnownByWhatAPathResolvesTo) {
    const auto kept = makeFiles("kept", 1);
    ASSERT_EQ(runCli({"isolate", "--delete", kept[0]}, onDriveQ()).exitStatus, 0);
    std::filesystem::create_directory_symlink(store(), root() / "qlink");
    const auto index = store() / "KVXISOLateFiles.desc";
    const std::string before = readFile(index);
    for (const std::string& target :
         {(root() / "qlink" / "KVXISOLateFiles.desc").string(),
          std::string("Q:\\qlink\\KVXISOLateFiles.desc"),
          (root() / "x" / ".." / ".KVXISOLateDrive" / "KVXISOLateFiles.desc").string()}) {
        const auto run = runCli({"isolate", "--delete", target}, onDriveQ());
        EXPECT_EQ(run.exitStatus, 2) << target;
        EXPECT_THAT(run.err, HasSubstr("inside a quarantine folder")) << target;
    }
    EXPECT_EQ(readFile(index), before);
    EXPECT_EQ(Quarvel::getIsolateFiles("Q").size(), 1u);
    // A folder merely named like a store is none.
    const auto lookalike = file("notes.KVXISOLateDrive.old/f", "notes\n");
    EXPECT_EQ(runCli({"isolate", lookalike}, onDriveQ()).exitStatus, 0);
    EXPECT_THAT(lostFiles(), ::testing::IsEmpty());
}

// A folder on the way replaced by a link: followed when root or the user owns it, refused when
// another user does, and then nothing is written anywhere.
TEST_F(SharedStore, ARestoreFollowsNoOtherUsersLink) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    const auto victim = file("d/e/g", "quarantined\n");
    ASSERT_EQ(runCli({"isolate", "--delete", victim}, onDriveQ()).exitStatus, 0);
    const auto elsewhere = folder("elsewhere");
    std::filesystem::rename(root() / "d", root() / "d.old");
    std::filesystem::create_directory_symlink(elsewhere, root() / "d");
    ASSERT_EQ(::lchown((root() / "d").c_str(), 65534, 65534), 0);

    const auto refused = runCli({"restore", victim}, onDriveQ());
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_THAT(refused.err, HasSubstr("the link " + (root() / "d").string()));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_EQ(Quarvel::getIsolateFiles("Q").size(), 1u) << "the stored copy stays";

    ASSERT_EQ(::lchown((root() / "d").c_str(), 0, 0), 0); // root's own link is followed
    const auto followed = runCli({"restore", victim}, onDriveQ());
    EXPECT_EQ(followed.exitStatus, 0) << followed.err;
    EXPECT_EQ(readFile(elsewhere + "/e/g"), "quarantined\n");
}

// "moved" only when the source is gone.
TEST_F(SharedStore, ASourceThatCannotBeDeletedIsNotCalledMoved) {
    const auto stuck = file("stuck/f", "stuck\n");
    if (std::system(("chattr +i '" + stuck + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "no immutable files here (chattr)";
    }
    const auto run = runCli({"isolate", "--delete", stuck}, onDriveQ());
    std::system(("chattr -i '" + stuck + "'").c_str());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "quarvel isolate: " + stuck +
                           ": copied to quarantine, but the source could not be deleted: operation not "
                           "permitted; both are kept\n");
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("moved")));
    EXPECT_EQ(readFile(stuck), "stuck\n");
}

} // namespace
} // namespace quarvel::test
