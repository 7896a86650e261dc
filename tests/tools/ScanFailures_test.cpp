// quarvel scan of what it cannot look at: folders it cannot list, paths it cannot open, files
// over the engine's size limit. None of them may pass for clean; each is in the output and in
// the exit status. Permissions are a normal user's (uid 65534), not root's.
#include "CliTest.h"

#include <cerrno>
#include <clamav.h>
#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr uid_t kUser = 65534;

class ScanFailures : public CliTest {
protected:
    // Everything under the test's folder belongs to the user, as a user's own files would.
    void giveToUser() const {
        for (const auto& item : std::filesystem::recursive_directory_iterator(root())) {
            ASSERT_EQ(::lchown(item.path().c_str(), kUser, kUser), 0) << item.path();
        }
    }
    static bool canRunAsUser() { return ::geteuid() == 0; }
};

std::string cannotOpen(const std::string& path, const std::string& reason) {
    return path + ": " + cl_strerror(CL_EOPEN) + " (" + reason + ") ERROR";
}

nlohmann::json resultFor(const CliResult& run, const std::string& path) {
    for (const auto& line : linesOf(run.out)) {
        const auto object = nlohmann::json::parse(line);
        if (object.value("path", "") == path) {
            return object;
        }
    }
    return {};
}

nlohmann::json summaryOf(const CliResult& run) {
    return nlohmann::json::parse(linesOf(run.out).back());
}

// A folder below the one scanned that the user cannot list, with a detection inside: one
// error line naming it, counted, exit 2, while the rest is scanned. The same folder scanned on
// its own, and one below it, say the same.
TEST_F(ScanFailures, AFolderThatCannotBeListedIsAnErrorOfItsOwn) {
    if (!canRunAsUser()) {
        GTEST_SKIP() << "needs root to run the command as another user";
    }
    const auto tree = folder("u");
    file("u/clean.txt");
    file("u/locked/deeper/inf.txt", kMarkerText);
    const auto locked = path("u/locked");
    giveToUser();
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);

    const auto run = runCli({"scan", tree}, asUser(kUser));
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_THAT(reportLines(run.out), ElementsAre(cannotOpen(locked, "permission denied")));
    EXPECT_THAT(run.out, HasSubstr("Scanned files: 1\nInfected files: 0\nErrors: 1\n"));

    for (const auto& alone : {locked, locked + "/deeper"}) {
        const auto direct = runCli({"scan", alone}, asUser(kUser));
        EXPECT_EQ(direct.exitStatus, 2) << alone;
        EXPECT_THAT(reportLines(direct.out), ElementsAre(cannotOpen(alone, "permission denied")));
    }

    const auto json = runCli({"scan", "--json", tree}, asUser(kUser));
    const auto result = resultFor(json, locked);
    EXPECT_EQ(result["status"], "error");
    EXPECT_EQ(result["code"], CL_EOPEN);
    EXPECT_EQ(result["code_source"], "library");
    EXPECT_EQ(result["text"], cl_strerror(CL_EOPEN));
    EXPECT_EQ(result["reason"], "permission denied");
    EXPECT_EQ(result["reason_code"], EACCES);
    EXPECT_EQ(result["total"], 2) << "counted like a file";
    EXPECT_EQ(summaryOf(json)["errors"], 1);
}

// The engine library has one text for every path it cannot open; the command adds the cause.
TEST_F(ScanFailures, OpenErrorsNameTheirCause) {
    if (!canRunAsUser()) {
        GTEST_SKIP() << "needs root to run the command as another user";
    }
    const auto unreadable = file("unreadable.txt", kMarkerText);
    const auto longName = path(std::string(300, 'n'));
    const auto loop = path("loop");
    std::filesystem::create_symlink("loop", loop);
    const auto closed = folder("closed");
    giveToUser();
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0), 0);

    const struct {
        std::string path;
        std::string reason;
        int code;
    } cases[] = {
        {path("missing.txt"), "no such file", ENOENT},
        {unreadable, "permission denied", EACCES},
        {closed, "permission denied", EACCES},
        {longName, "path too long", ENAMETOOLONG},
        {loop, "too many links", ELOOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason + ": " + c.path.substr(0, 80));
        const auto run = runCli({"scan", c.path}, asUser(kUser));
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_THAT(reportLines(run.out), ElementsAre(cannotOpen(c.path, c.reason)));

        const auto json = runCli({"scan", "--json", c.path}, asUser(kUser));
        const auto result = resultFor(json, c.path);
        EXPECT_EQ(result["text"], cl_strerror(CL_EOPEN)) << "the library's text stays";
        EXPECT_EQ(result["reason"], c.reason);
        EXPECT_EQ(result["reason_code"], c.code);
    }
}

// What the shell leaves of an unquoted Q:\\dir\\x: the result line as for any missing path, and a
// hint to quote it; a path that is there gets none.
TEST_F(ScanFailures, AnUnquotedDrivePathGetsAHintToQuoteIt) {
    file("dirx", "clean\n");
    const auto drives = withEnv("QUARVEL_DRIVES=Q=" + root().string());
    auto run = runCli({"scan", "Q:dirmissing"}, drives);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(reportLines(run.out), ElementsAre(::testing::StartsWith("Q:dirmissing: ")));
    EXPECT_THAT(run.err,
                HasSubstr("quarvel scan: Q:dirmissing: nothing is there; unquoted, the shell takes the "
                          "'\\' away: quote the path ('Q:\\dir\\file')\n"));
    run = runCli({"scan", "Q:dirx"}, drives);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("unquoted")));
}

// A file over the engine's file-size limit (100 MiB unless raised) is never called clean, and
// the limit can be raised to scan it. The file is sparse, so the test writes almost nothing.
TEST_F(ScanFailures, AFileOverTheSizeLimitIsNotScannedAndSaysSo) {
    const auto clean = file("tree/clean.txt");
    const auto big = path("tree/big.bin");
    {
        std::ofstream out(big, std::ios::binary);
        out.seekp(150L << 20);
        out << kMarkerText; // past the limit: found only when the file is scanned whole
    }
    const std::string skipped =
        big + ": not scanned, larger than 100 MiB (--max-filesize raises the limit) SKIPPED";

    auto run = runCli({"scan", path("tree")});
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_THAT(linesOf(run.out), ::testing::Contains(skipped));
    EXPECT_THAT(run.out, HasSubstr("Scanned files: 1\nInfected files: 0\nErrors: 0\n"
                                   "Not scanned, larger than 100 MiB: 1\n"));

    run = runCli({"scan", "--json", path("tree")});
    const auto result = resultFor(run, big);
    EXPECT_EQ(result["status"], "not_scanned");
    EXPECT_EQ(result["code"], 24); // the library's code for it, the engine library's CL_EMAXSIZE
    EXPECT_EQ(result["size_limit"], 100 << 20);
    EXPECT_EQ(result["size"], (150L << 20) + std::string(kMarkerText).size());
    EXPECT_THAT(result["text"].get<std::string>(), Not(HasSubstr("No viruses")));
    EXPECT_EQ(resultFor(run, clean)["status"], "clean");
    EXPECT_EQ(summaryOf(run)["too_large"], 1);
    EXPECT_EQ(summaryOf(run)["scanned"], 1);

    // Raised by the option or by the variable, the file is scanned and the detection found.
    for (const auto& raised : {runCli({"scan", "--max-filesize", "200M", big}),
                               runCli({"scan", big}, withEnv("QUARVEL_MAX_FILESIZE=209715200"))}) {
        EXPECT_EQ(raised.exitStatus, 1) << raised.err;
        EXPECT_THAT(reportLines(raised.out), ElementsAre(big + ": " + kMarkerName + ".UNOFFICIAL FOUND"));
    }

    // The scan-size limit holds for a single file too, and then names its own option.
    const auto small = file("small.bin", std::string(2 << 20, 'x') + kMarkerText);
    run = runCli({"scan", "--max-scansize", "1M", small});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(
        run.out,
        HasSubstr(small + ": not scanned, larger than 1 MiB (--max-scansize raises the limit) SKIPPED"));
    EXPECT_EQ(runCli({"scan", "--max-scansize", "3M", small}).exitStatus, 1);
}

TEST_F(ScanFailures, SizeLimitsThatAreNoSizeAreRefusedByName) {
    const auto clean = file("clean.txt");
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string err;
    } cases[] = {
        {{"--max-filesize", "1x"}, {}, "quarvel scan: --max-filesize: '1x' is not a size"},
        {{"--max-filesize", "-5"}, {}, "'-5' is not a size"},
        {{"--max-scansize="}, {}, "quarvel scan: --max-scansize: '' is not a size"},
        {{"--max-filesize", "3G"}, {}, "3G is more than the engine library scans (2147483647 bytes)"},
        // Past the largest number: too large, not a text that is no size.
        {{"--max-scansize", "99999999999G"},
         {},
         "--max-scansize: 99999999999G is too large: the engine library"},
        {{"--max-filesize", "18446744073709551616"}, {}, "18446744073709551616 is too large"},
        {{},
         {"QUARVEL_MAX_FILESIZE=99999999999999999999k"},
         "QUARVEL_MAX_FILESIZE: 99999999999999999999k is too large"},
        {{}, {"QUARVEL_MAX_FILESIZE=lots"}, "quarvel: QUARVEL_MAX_FILESIZE: 'lots' is not a size"},
        {{}, {"QUARVEL_MAX_SCANSIZE=1 M"}, "quarvel: QUARVEL_MAX_SCANSIZE: '1 M' is not a size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args{"scan"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(clean);
        CliOptions options;
        options.env = c.env;
        const auto run = runCli(args, options);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_THAT(run.err, HasSubstr(c.err));
        EXPECT_THAT(run.out, IsEmpty()) << "nothing scanned";
    }
    // 0 lifts the limit, as in the engine library; units are powers of 1024.
    EXPECT_EQ(runCli({"scan", "--max-filesize", "0", "--max-scansize", "1k", clean}).exitStatus, 0);
}

} // namespace
} // namespace quarvel::test
