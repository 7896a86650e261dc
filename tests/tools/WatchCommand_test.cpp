// quarvel watch as the real binary: files written, moved in and made in new folders while it
// runs, a flood of files, the end by Ctrl-C or SIGTERM, and folders it cannot watch or loses.
#include "CliTest.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/wait.h>

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class WatchCommand : public CliTest {
protected:
    // Starts the watch and waits until its folders are watched.
    // The temporary folder is drive Q, so that moves go to a store of its own.
    std::unique_ptr<CliProcess> watch(std::vector<std::string> args) {
        args.insert(args.begin(), "watch");
        auto cli = std::make_unique<CliProcess>(args, withEnv("QUARVEL_DRIVES=Q=" + root().string()));
        EXPECT_TRUE(cli->waitForErr("quarvel watch: watching " + args.back())) << "the watch did not start";
        return cli;
    }

    // JSON records from the command's output until one for the path has come.
    static std::optional<nlohmann::json> recordFor(CliProcess& cli, const std::string& path) {
        while (const auto line = cli.nextOutLine()) {
            auto record = nlohmann::json::parse(*line);
            if (record["path"] == path) {
                return record;
            }
        }
        return std::nullopt;
    }
};

TEST_F(WatchCommand, MovesDetectionsWrittenMovedInAndInFoldersMadeLaterThenSumsUpAtCtrlC) {
    const std::string watched = folder("Downloads");
    auto cli = watch({"--move", watched});

    const std::string written = file("Downloads/written.txt", kMarkerText);
    const std::string elsewhere = file("elsewhere/moved.txt", kMarkerText);
    const std::string moved = path("Downloads/moved.txt");
    fs::rename(elsewhere, moved);
    fs::create_directories(path("Downloads/new/deeper"));
    const std::string nested = file("Downloads/new/deeper/nested.txt", kMarkerText);
    file("Downloads/clean.txt", "clean\n");

    std::set<std::string> movedLines;
    while (movedLines.size() < 3) {
        const auto line = cli->nextOutLine();
        ASSERT_TRUE(line) << "not every detection was moved";
        if (line->ends_with(": moved to quarantine")) {
            movedLines.insert(line->substr(0, line->size() - std::string(": moved to quarantine").size()));
        }
    }
    EXPECT_EQ(movedLines, (std::set<std::string>{written, moved, nested}));
    for (const std::string& gone : {written, moved, nested}) {
        EXPECT_FALSE(fs::exists(gone)) << gone;
    }
    EXPECT_TRUE(fs::exists(path("Downloads/clean.txt")));

    cli->signal(SIGINT);
    const auto run = cli->finish();
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Infected files: 3"));
    EXPECT_THAT(run.out, HasSubstr("Moved to quarantine: 3"));
    // Each detection once. (A file that a new folder's listing finds while it is still being
    // written is scanned then and again after its close, so the scanned count is left open.)
    for (const std::string& detection : {written, moved, nested}) {
        const auto lines = reportLines(run.out);
        EXPECT_EQ(
            std::count(lines.begin(), lines.end(), detection + ": " + kMarkerName + ".UNOFFICIAL FOUND"), 1)
            << detection;
    }
}

// A file still being written gives one result, after its close: a file closed later is reported
// first.
TEST_F(WatchCommand, AFileBeingWrittenGivesOneResultAfterItsClose) {
    const std::string watched = folder("w");
    auto cli = watch({"--json", watched});
    const std::string growing = path("w/growing.txt");
    std::ofstream writing(growing);
    writing << "clean start\n" << std::flush;
    const std::string marker = file("w/marker.txt");
    const auto first = recordFor(*cli, marker);
    ASSERT_TRUE(first);

    writing << kMarkerText << std::flush;
    writing.close();
    const auto result = recordFor(*cli, growing);
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)["status"], "infected");

    cli->signal(SIGTERM);
    const auto run = cli->finish();
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const auto summary = nlohmann::json::parse(linesOf(run.out).back());
    EXPECT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["scanned"], 2);
    EXPECT_THAT(run.out, Not(HasSubstr("\"" + growing + "\",\"type\""))); // no second record
}

// 2,000 files dropped at once each get a result; the summary comes at SIGTERM.
TEST_F(WatchCommand, ThousandsOfFilesDroppedAtOnceAllGetAResult) {
    const std::string watched = folder("w");
    auto cli = watch({"--json", watched});
    constexpr int kFiles = 2000;
    std::set<std::string> expected;
    for (int i = 0; i < kFiles; ++i) {
        expected.insert(file("w/f" + std::to_string(i), i == 1234 ? kMarkerText : "clean\n"));
    }
    std::set<std::string> seen;
    while (seen.size() < expected.size()) {
        const auto line = cli->nextOutLine();
        ASSERT_TRUE(line) << seen.size() << " of " << kFiles << " files reported";
        const auto record = nlohmann::json::parse(*line);
        EXPECT_NE(record["status"], "error") << *line;
        seen.insert(record["path"].get<std::string>());
    }
    EXPECT_EQ(seen, expected);
    cli->signal(SIGTERM);
    const auto run = cli->finish();
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const auto summary = nlohmann::json::parse(linesOf(run.out).back());
    EXPECT_EQ(summary["infected"], 1);
}

// Folders left out are not watched; files left out are reported so and not scanned.
TEST_F(WatchCommand, ExcludedFoldersAndFilesAreLeftOut) {
    const std::string watched = folder("w");
    folder("w/cache");
    auto cli = watch({"--json", "--exclude-dir", "/cache$", "--exclude", "\\.part$", watched});
    file("w/cache/hidden.txt", kMarkerText);
    fs::create_directories(path("w/later/cache"));
    file("w/later/cache/hidden.txt", kMarkerText);
    const auto partial = recordFor(*cli, file("w/download.part", kMarkerText));
    ASSERT_TRUE(partial);
    EXPECT_EQ((*partial)["status"], "excluded");
    const std::string shown = file("w/shown.txt");
    ASSERT_TRUE(recordFor(*cli, shown));
    cli->signal(SIGINT);
    const auto run = cli->finish();
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.out, Not(HasSubstr("hidden.txt")));
    const auto summary = nlohmann::json::parse(linesOf(run.out).back());
    EXPECT_EQ(summary["excluded_files"], 1);
    EXPECT_EQ(summary["infected"], 0);
}

TEST_F(WatchCommand, AFolderThatCannotBeWatchedIsAClearError) {
    const auto missing = runCli({"watch", path("missing")});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_THAT(missing.err, HasSubstr(path("missing") + ": cannot watch: no such file"));

    const auto badRegex = runCli({"watch", "--exclude-dir", "(", folder("w")});
    EXPECT_EQ(badRegex.exitStatus, 2);
    EXPECT_THAT(badRegex.err, HasSubstr("--exclude-dir: '(' is not a regular expression"));
}

// At the user's limit of watched folders the error names the setting that raises it. The limit is
// set in a user namespace of the command's own, where it binds that namespace alone.
TEST_F(WatchCommand, TheWatchLimitIsNamedWithTheSettingThatRaisesIt) {
    for (int i = 0; i < 8; ++i) {
        folder("w/sub" + std::to_string(i));
    }
    const std::string out = path("out.txt");
    const std::string command =
        "unshare --user --map-root-user sh -c 'echo 4 > /proc/sys/user/max_inotify_watches "
        "&& exec \"$0\" watch \"$1\"' '" +
        cliPath() + "' '" + path("w") + "' >'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string text = TempDir::read(out);
    if (text.find("max_inotify_watches") != std::string::npos || text.find("unshare") != std::string::npos) {
        GTEST_SKIP() << "no user namespace with a limit of its own here: " << text;
    }
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 2) << text;
    EXPECT_THAT(text, HasSubstr(path("w") + ": cannot watch: the limit of watched folders is reached; raise "
                                            "fs.inotify.max_user_watches"));
}

// A watched folder that is removed ends its watch; with no folder left the command ends.
TEST_F(WatchCommand, RemovingTheWatchedFolderEndsTheWatchWithASummary) {
    const std::string watched = folder("w/inner");
    auto cli = watch({watched});
    fs::remove_all(path("w"));
    const auto run = cli->finish();
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_THAT(run.out, HasSubstr(watched + ": watched folder is gone ERROR"));
    EXPECT_THAT(run.out, HasSubstr("SCAN SUMMARY"));
}

// With the system's queue made small, a flood overflows it: the folder is listed again and no
// file is missed.
TEST_F(WatchCommand, AnOverflowedQueueMissesNoFile) {
    const char* setting = "/proc/sys/fs/inotify/max_queued_events";
    int before = 0;
    std::ifstream(setting) >> before;
    std::ofstream(setting) << 16;
    int now = 0;
    std::ifstream(setting) >> now;
    if (now != 16) {
        GTEST_SKIP() << "cannot set " << setting << " (needs root)";
    }
    const std::string watched = folder("w");
    std::unique_ptr<CliProcess> cli;
    try {
        cli = watch({"--json", watched});
    } catch (...) {
    }
    std::ofstream(setting) << before; // the watch's queue keeps the size it was made with
    ASSERT_TRUE(cli);
    std::set<std::string> expected;
    for (int i = 0; i < 500; ++i) {
        expected.insert(file("w/f" + std::to_string(i)));
    }
    std::set<std::string> seen;
    while (seen.size() < expected.size()) {
        const auto line = cli->nextOutLine();
        ASSERT_TRUE(line) << seen.size() << " files reported";
        seen.insert(nlohmann::json::parse(*line)["path"].get<std::string>());
    }
    EXPECT_EQ(seen, expected);
    cli->signal(SIGINT);
    EXPECT_EQ(cli->finish().exitStatus, 0);
}

} // namespace
} // namespace quarvel::test
