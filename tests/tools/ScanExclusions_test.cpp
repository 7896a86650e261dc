// quarvel scan --exclude-dir and --exclude: what is left out is neither read nor reported as
// scanned, and the summary counts it. The real binary on real files.
#include "CliTest.h"

#include <gmock/gmock.h>
#include <map>
#include <nlohmann/json.hpp>

namespace quarvel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using ScanExclusions = CliTest;

// Keys each result line by its path and hands the summary, which is no file's result, back through
// the parameter. That parameter stays as it was if no summary line came, a later line for the same
// path replaces the earlier one, and a line that is not JSON throws.
std::map<std::string, nlohmann::json> jsonByPath(const CliResult& run, nlohmann::json& summary) {
    std::map<std::string, nlohmann::json> results;
    for (const std::string& line : linesOf(run.out)) {
        auto object = nlohmann::json::parse(line);
        if (object["type"] == "summary") {
            summary = object;
        } else {
            results[object["path"]] = object;
        }
    }
    return results;
}

TEST_F(ScanExclusions, FoldersAndFilesThatMatchAreLeftOutAndCounted) {
    // Four files hold the marker, but this is the only one outside the exclusions, so it alone may
    // be reported.
    const auto kept = file("tree/src/found.bin", kMarkerText);
    file("tree/node_modules/pkg/hidden.bin", kMarkerText);
    file("tree/build/out.bin", kMarkerText);
    const auto image = file("tree/src/disk.iso", kMarkerText);
    file("tree/src/notes.txt");
    // Both spellings of an option are used, with the value as the next argument and after '=', and
    // a repeated --exclude-dir adds a pattern instead of replacing the first. The $ ties each
    // pattern to the end of the path, so /build$ matches the folder tree/build itself.
    const std::vector<std::string> exclusions{"--exclude-dir", "/node_modules$", "--exclude-dir=/build$",
                                              "--exclude", "\\.iso$"};

    std::vector<std::string> args{"scan"};
    args.insert(args.end(), exclusions.begin(), exclusions.end());
    args.push_back(path("tree"));
    auto run = runCli(args);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_THAT(reportLines(run.out), ElementsAre(kept + ": " + kMarkerName + ".UNOFFICIAL FOUND"));
    // The two scanned files are found.bin and notes.txt. The files inside the excluded folders
    // appear in no count; only disk.iso is an excluded file.
    EXPECT_THAT(run.out, HasSubstr("Scanned files: 2\nInfected files: 1\nErrors: 0\n"
                                   "Excluded: 2 folders, 1 file\n"));

    // Goes in right after "scan", ahead of the exclusions and the paths.
    args.insert(args.begin() + 1, "--json");
    args.push_back(image); // named itself: --exclude holds for it too
    run = runCli(args);
    nlohmann::json summary;
    const auto results = jsonByPath(run, summary);
    EXPECT_EQ(results.at(path("tree/node_modules"))["status"], "excluded");
    EXPECT_EQ(results.at(path("tree/node_modules"))["excluded"], "folder");
    EXPECT_EQ(results.at(path("tree/build"))["excluded"], "folder");
    EXPECT_EQ(results.at(image)["excluded"], "file");
    // A folder left out gives one line for itself and none for what lies below it.
    EXPECT_EQ(results.count(path("tree/node_modules/pkg/hidden.bin")), 0u);
    EXPECT_EQ(summary["excluded_folders"], 2);
    // disk.iso counts twice, once met in the tree and once as the path named on its own, though
    // the map holds a single entry for it.
    EXPECT_EQ(summary["excluded_files"], 2);
    EXPECT_EQ(summary["scanned"], 2);

    // Without them everything is read.
    run = runCli({"scan", path("tree")});
    // The four files with the marker; notes.txt is clean and gets no report line.
    EXPECT_EQ(reportLines(run.out).size(), 4u) << run.out;
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("Excluded")));
}

TEST_F(ScanExclusions, APatternThatIsNoRegularExpressionStopsTheScanAndIsNamed) {
    const auto clean = file("clean.txt");
    // In the second case a valid pattern comes first, so the message must name the one that fails,
    // [z-a], a range that ends before it starts.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--exclude-dir", "(unclosed"},
         "quarvel scan: --exclude-dir: '(unclosed' is not a regular expression (POSIX extended, as grep -E)"},
        {{"--exclude", "ok", "--exclude=[z-a]"},
         "quarvel scan: --exclude: '[z-a]' is not a regular expression (POSIX extended, as grep -E)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"scan"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(clean);
        // The only file is clean, so the exit status 2 can come from nothing but the pattern.
        const auto run = runCli(args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_THAT(run.err, HasSubstr(c.err + "\n"));
        // Not even a summary is printed, so the patterns are checked before any result is written.
        EXPECT_THAT(run.out, IsEmpty());
    }
}

} // namespace
} // namespace quarvel::test
