// quarvel scan: what it prints and how it exits, run as the real binary on real files.
#include "CliTest.h"

#include <cerrno>
#include <clamav.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

using ScanCommand = CliTest;

// Leaves the middle of the line open, because the printed signature name may carry a suffix:
// "/t/a: NAME.UNOFFICIAL FOUND" matches a name given as NAME.
auto detection(const std::string& path, const std::string& name) {
    return AllOf(StartsWith(path + ": " + name), EndsWith(" FOUND"));
}
// Accepts whatever reason stands between the path and ERROR; tests that care about the wording
// compare the whole line instead.
auto failure(const std::string& path) {
    return AllOf(StartsWith(path + ": "), EndsWith(" ERROR"));
}

TEST_F(ScanCommand, CleanFolderPrintsOnlyTheSummary) {
    file("tree/a.txt");
    file("tree/sub/b.txt");
    file("tree/sub/deeper/c.txt");
    // The empty folder must add nothing to the counts: the summary below expects 3, one for each
    // file.
    folder("tree/empty");

    const auto run = runCli({"scan", path("tree")});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(reportLines(run.out), IsEmpty());
    EXPECT_THAT(run.out, HasSubstr("----------- SCAN SUMMARY -----------\n"
                                   "Scanned files: 3\nInfected files: 0\nErrors: 0\nTime: "));
}

TEST_F(ScanCommand, EveryDetectionAndFailureGetsItsLine) {
    file("tree/a.txt");
    // The marker sits between other bytes, so this detection does not depend on the file starting
    // or ending with it.
    const auto marked = file("tree/sub/marked.bin", std::string("head ") + kMarkerText + " tail");
    const auto hashed = file("tree/hashed.txt", kHashedText);
    const auto loose = file("loose.txt", kMarkerText);
    // Just a name: no file is created here, which makes this path the one failure of the run.
    const auto missing = path("missing.txt");

    const auto run = runCli({"scan", path("tree"), loose, missing});

    EXPECT_EQ(run.exitStatus, 1) << run.err;
    // Compared without order, since the sequence in which a folder's files are reported is not
    // something this test fixes.
    EXPECT_THAT(reportLines(run.out),
                UnorderedElementsAre(detection(marked, kMarkerName), detection(hashed, kHashedName),
                                     detection(loose, kMarkerName), failure(missing)));
    // The 4 are three files under tree and the loose one. The missing path counts as an error and
    // not as scanned.
    EXPECT_THAT(run.out, HasSubstr("Scanned files: 4\nInfected files: 3\nErrors: 1\n"));
}

TEST_F(ScanCommand, ExitStatusFollowsTheWorstResult) {
    const auto clean = file("clean.txt");
    const auto marked = file("marked.txt", kMarkerText);
    const auto missing = path("missing.txt");
    const auto empty = folder("empty");
    // The ranking is not numeric: 1 (infected) beats 2 (failure), which beats 0. The last case
    // puts the failure first, so a status simply taken from the first path, or from the highest
    // number, would give 2 and fail.
    const struct {
        const char* name;
        std::vector<std::string> paths;
        int status;
    } cases[] = {
        {"clean file", {clean}, 0},
        {"empty folder", {empty}, 0},
        {"infected", {clean, marked}, 1},
        {"cannot be scanned", {missing}, 2},
        {"clean and cannot be scanned", {clean, missing}, 2},
        {"a detection outranks a failure", {missing, marked}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"scan"};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        const auto run = runCli(args);
        EXPECT_EQ(run.exitStatus, c.status) << run.out << run.err;
    }
}

TEST_F(ScanCommand, JsonGivesOneObjectPerResultThenTheSummary) {
    file("tree/a.txt");
    const auto marked = file("tree/b/marked", kMarkerText);
    file("tree/c.txt");
    const auto missing = path("missing.txt");

    const auto run = runCli({"scan", "--json", path("tree"), missing});

    EXPECT_EQ(run.exitStatus, 1) << run.err;
    std::vector<nlohmann::json> objects;
    for (const auto& line : linesOf(run.out)) {
        objects.push_back(nlohmann::json::parse(line)); // throws on anything but JSON
    }
    // Three files in the folder, the missing path and the summary make 5. This has to be an
    // ASSERT, as the fixed positions 3 and 4 are indexed below.
    ASSERT_EQ(objects.size(), 5u) << run.out;
    for (int i = 0; i < 3; ++i) {
        const auto& result = objects[i];
        EXPECT_EQ(result["type"], "result");
        // The index counts from 1 and follows output order, while the total covers the folder's 3
        // files and leaves out the missing path. Which file comes at which index is left open, so
        // the infected one is recognised by its path.
        EXPECT_EQ(result["index"], i + 1);
        EXPECT_EQ(result["total"], 3);
        if (result["path"] == marked) {
            EXPECT_EQ(result["status"], "infected");
            EXPECT_EQ(result["code"], 1);
            EXPECT_THAT(result["text"].get<std::string>(), StartsWith(kMarkerName));
        } else {
            EXPECT_EQ(result["status"], "clean");
            EXPECT_EQ(result["code"], 0);
        }
    }
    const auto& failed = objects[3];
    EXPECT_EQ(failed["path"], missing);
    EXPECT_EQ(failed["status"], "error");
    EXPECT_EQ(failed["code_source"], "library");
    // A path that fails by itself has no place in the folder's numbering, so the key must be
    // absent, not zero.
    EXPECT_FALSE(failed.contains("index"));
    // The reported number is turned back into text by the library itself, which ties code and text
    // together without fixing either value here.
    EXPECT_EQ(failed["text"], cl_strerror(static_cast<cl_error_t>(failed["code"].get<int>())));
    const auto& summary = objects[4];
    EXPECT_EQ(summary["type"], "summary");
    EXPECT_EQ(summary["scanned"], 3);
    EXPECT_EQ(summary["infected"], 1);
    EXPECT_EQ(summary["errors"], 1);
    EXPECT_EQ(summary["stopped"], false);
}

TEST_F(ScanCommand, JsonKeepsTheBytesOfAPathThatIsNotUtf8) {
    // The bytes ff and fe cannot occur in UTF-8, so this name has no exact form in a JSON string.
    const auto odd = file("odd\xff\xfe.txt", kMarkerText);

    const auto run = runCli({"scan", "--json", odd});

    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out << run.err;
    const auto result = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(result["status"], "infected");
    std::string hex;
    // The byte must be unsigned: as a negative char, ff shifted right would index before the
    // digits. Here ff gives 15 and 15, so "ff", and a slash (2f) gives "2f".
    for (const unsigned char byte : odd) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xf];
    }
    EXPECT_EQ(result["path_hex"], hex);
    // The readable path is lossy: each bad byte becomes U+FFFD, which is ef bf bd in UTF-8. The
    // exact bytes survive in path_hex alone.
    EXPECT_THAT(result["path"].get<std::string>(), EndsWith("odd\xef\xbf\xbd\xef\xbf\xbd.txt"));
}

TEST_F(ScanCommand, PathsAreReportedInTheFormTheyWereTyped) {
    file("tree/sub/marked", kMarkerText);
    file("tree/clean.txt");

    // A relative path resolves against the command's working folder, so the run has to start in
    // the root.
    const auto relative = runCli({"scan", "tree"}, inFolder(root().string()));
    EXPECT_THAT(reportLines(relative.out), ElementsAre(detection("tree/sub/marked", kMarkerName)))
        << relative.err;

    const CliOptions drive = withEnv("QUARVEL_DRIVES=Q=" + root().string());
    const auto folderForm = runCli({"scan", "Q:\\tree"}, drive);
    EXPECT_THAT(reportLines(folderForm.out), ElementsAre(detection("Q:\\tree\\sub\\marked", kMarkerName)))
        << folderForm.err;
    // The lower-case letter must find the drive configured as Q, yet the report keeps the q that
    // was typed.
    const auto fileForm = runCli({"scan", "q:\\tree\\sub\\marked"}, drive);
    EXPECT_THAT(reportLines(fileForm.out), ElementsAre(detection("q:\\tree\\sub\\marked", kMarkerName)))
        << fileForm.err;
}

TEST_F(ScanCommand, APipeIsAnErrorAndIsNotRead) {
    // Reading a pipe with no writer would wait for ever.
    const auto pipe = path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Named after the pipe, so its count of 1 below shows that the scan goes on past the refused
    // path.
    const auto clean = file("clean.txt");

    const auto run = runCli({"scan", pipe, clean});

    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(reportLines(run.out), ElementsAre(pipe + ": Not a regular file ERROR"));
    EXPECT_THAT(run.out, HasSubstr("Scanned files: 1\nInfected files: 0\nErrors: 1\n"));
}

// The library reports a folder that is not there like an empty one; the command does not.
TEST_F(ScanCommand, AFolderThatIsNotThereIsAnError) {
    const auto clean = file("clean.txt");
    // Q maps to a folder that exists, R to one that is not created, and P has no mapping, so the
    // cases cover a missing folder on a good drive, a drive without its folder and an unknown
    // drive.
    const CliOptions drive = withEnv("QUARVEL_DRIVES=Q=" + root().string() + ";R=" + path("unmade"));
    const std::string cases[] = {
        path("missing/"),
        path("missing/deeper"),
        "Q:\\missing\\",
        "Q:\\missing\\deeper",
        "R:",
        "R:\\",
        "R:\\x",
        "P:\\", // no drive P
        "P:\\Users\\me\\Downloads",
    };
    for (const std::string& missing : cases) {
        const auto run = runCli({"scan", missing, clean}, drive);
        EXPECT_EQ(run.exitStatus, 2) << missing << "\n" << run.err;
        // The path comes back exactly as typed, trailing separator included.
        EXPECT_THAT(reportLines(run.out), ElementsAre(missing + ": no such folder ERROR"));
        EXPECT_THAT(run.out, HasSubstr("Scanned files: 1\nInfected files: 0\nErrors: 1\n")) << missing;
    }
    // A name missing in a folder that is there may have been a file: the library says so.
    const auto run = runCli({"scan", path("missing.txt")});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(reportLines(run.out),
                ElementsAre(path("missing.txt") + ": " + cl_strerror(CL_EOPEN) + " (no such file) ERROR"));
}

TEST_F(ScanCommand, MissingDatabasesNameTheFolderTheEngineReads) {
    clearDatabases(); // loading fails
    // The file exists, so the failure can be put down to the databases alone.
    const auto clean = file("clean.txt");

    const auto run = runCli({"scan", clean});

    EXPECT_EQ(run.exitStatus, 2);
    // The expected folder is asked from the library in the test process, so the message must name
    // the library's own default.
    EXPECT_THAT(run.err, HasSubstr(std::string("cannot load the signature databases from ") + cl_retdbdir() +
                                   ": it holds no database"));
    // Not even a summary with zeros is printed, which could be mistaken for a finished scan.
    EXPECT_THAT(run.out, IsEmpty());
}

} // namespace
} // namespace quarvel::test
