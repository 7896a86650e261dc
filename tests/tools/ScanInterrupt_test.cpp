// Ctrl-C during quarvel scan. The command's standard output is a small pipe that the test
// reads slowly, so the scan cannot run far ahead of what the test has seen.
#include "CliTest.h"

#include <csignal>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace quarvel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ScanInterrupt : public CliTest {
protected:
    static constexpr int kFiles = 400; // far more results than the small pipe holds

    void SetUp() override {
        CliTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        for (int i = 0; i < kFiles; ++i) {
            file("many/f" + std::to_string(i), "");
        }
    }

    static CliOptions slowReader() { return withPipeCapacity(4096); }
};

TEST_F(ScanInterrupt, CtrlCStopsTheFolderScanAndReportsWhatWasScanned) {
    CliProcess cli({"scan", "--json", path("many")}, slowReader());
    ASSERT_TRUE(cli.nextOutLine()) << "no first result";
    cli.signal(SIGINT);
    const auto run = cli.finish();

    EXPECT_EQ(run.exitStatus, 2) << run.err;
    std::vector<nlohmann::json> objects;
    for (const auto& line : linesOf(run.out)) {
        objects.push_back(nlohmann::json::parse(line));
    }
    ASSERT_GE(objects.size(), 3u);
    const auto& summary = objects.back();
    const auto& stop = objects[objects.size() - 2];
    EXPECT_EQ(stop["status"], "stopped");
    EXPECT_EQ(stop["code"], -2);
    EXPECT_EQ(stop["text"], "stoped scan file");
    EXPECT_EQ(stop["total"], kFiles);
    const long index = stop["index"];
    EXPECT_LT(index, kFiles);
    // One result per file before the stop, in order, and nothing after it.
    ASSERT_EQ(objects.size(), static_cast<std::size_t>(index + 1));
    for (long i = 0; i + 1 < index; ++i) {
        EXPECT_EQ(objects[i]["index"], i + 1);
        EXPECT_EQ(objects[i]["status"], "clean");
    }
    EXPECT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["stopped"], true);
    EXPECT_EQ(summary["scanned"], index - 1);
    EXPECT_EQ(summary["not_scanned"], kFiles - index + 1);
}

TEST_F(ScanInterrupt, StoppedRunSkipsTheRemainingPathsAndSaysSo) {
    const auto later = file("later.txt", kMarkerText);
    CliProcess cli({"scan", "--json", path("many"), later}, slowReader());
    ASSERT_TRUE(cli.nextOutLine());
    cli.signal(SIGINT);
    const auto run = cli.finish();

    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_THAT(run.out, Not(HasSubstr("later.txt")));
    const auto summary = nlohmann::json::parse(linesOf(run.out).back());
    EXPECT_EQ(summary["paths_skipped"], 1);
    EXPECT_EQ(summary["infected"], 0);
}

TEST_F(ScanInterrupt, AnInterruptIgnoredAtStartStaysIgnored) {
    // A background job of a script: the Ctrl-C meant for the foreground must not stop it.
    CliOptions options = slowReader();
    options.interruptIgnored = true;
    CliProcess cli({"scan", "--json", path("many")}, options);
    ASSERT_TRUE(cli.nextOutLine()) << "no first result";
    cli.signal(SIGINT);
    const auto run = cli.finish();

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const auto summary = nlohmann::json::parse(linesOf(run.out).back());
    EXPECT_EQ(summary["stopped"], false);
    EXPECT_EQ(summary["scanned"], kFiles);
}

// True when the process has a folder under `tree` open: the library is listing it.
bool isListing(pid_t pid, const std::filesystem::path& tree) {
    std::error_code error;
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const auto target = std::filesystem::read_symlink(fd.path(), error);
        if (!error && target.string().starts_with(tree.string()) &&
            std::filesystem::is_directory(target, error)) {
            return true;
        }
    }
    return false;
}

TEST_F(ScanInterrupt, CtrlCWhileTheFolderIsListedStillStopsTheScan) {
    // A tree large enough that the library lists it for a while. The library clears a stop
    // made during the listing when it begins to scan; the command must ask again.
    for (int d = 0; d < 100; ++d) {
        for (int f = 0; f < 40; ++f) {
            file("big/d" + std::to_string(d) + "/f" + std::to_string(f), "");
        }
    }
    CliProcess cli({"scan", "--json", path("big")}, slowReader());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!isListing(cli.pid(), root() / "big") && std::chrono::steady_clock::now() < deadline) {
    }
    cli.signal(SIGINT);
    const auto run = cli.finish();

    EXPECT_EQ(run.exitStatus, 2) << run.err;
    const auto lines = linesOf(run.out);
    ASSERT_GE(lines.size(), 2u);
    const auto stop = nlohmann::json::parse(lines[lines.size() - 2]);
    EXPECT_EQ(stop["status"], "stopped");
    EXPECT_EQ(stop["total"], 4000);
    EXPECT_LT(stop["index"], 4000);
}

TEST_F(ScanInterrupt, SecondCtrlCEndsTheCommandAtOnce) {
    CliProcess cli({"scan", "--json", path("many")}, slowReader());
    // The test reads no output: once the pipe is full the scan waits on it and cannot reach
    // its stop, so only the second interrupt can end the command. Every line is longer than
    // 100 bytes.
    ASSERT_TRUE(cli.waitForFullOutPipe(100));
    cli.signal(SIGINT);
    ASSERT_TRUE(cli.waitForErr("Ctrl-C again"));
    cli.signal(SIGINT);
    ASSERT_TRUE(cli.waitForExitWithoutReadingOut());
    const auto run = cli.finish();

    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr("interrupted"));
    EXPECT_THAT(run.out, Not(HasSubstr("summary")));
}

} // namespace
} // namespace quarvel::test
