// quarvel's usage, --help, --version and the status command.
#include "CliProcess.h"
#include "quarvel_build/BuildConfig.h"

#include <clamav.h>
#include <gmock/gmock.h>

namespace quarvel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(Cli, UsageHelpAndBadArguments) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out; // text that standard output contains
        std::string err; // text that standard error contains
    } cases[] = {
        {{"--help"}, 0, "\n  scan [--json] PATH...", ""},
        {{"-h"}, 0, "  status CODE", ""},
        {{"help", "scan"}, 0, "Usage: quarvel scan [--json] PATH...", ""},
        {{"scan", "--help"}, 0, "Exit status: 0 nothing found, 1 something found, 2 an error", ""},
        {{"status", "-h"}, 0, "Usage: quarvel status CODE", ""},
        {{}, 2, "", "Usage: quarvel COMMAND"},
        {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
        {{"scan"}, 2, "", "expects at least one PATH"},
        {{"scan", "--fast", "x"}, 2, "", "unknown option '--fast'"},
        {{"status"}, 2, "", "expects one status code"},
        {{"status", "1", "2"}, 2, "", "expects one status code"},
        {{"status", "one"}, 2, "", "'one' is not a status code"},
        {{"status", "1x"}, 2, "", "'1x' is not a status code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args.front() + " ...");
        const auto run = runCli(c.args);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_THAT(run.out, HasSubstr(c.out));
        EXPECT_THAT(run.err, HasSubstr(c.err));
        if (c.status != 0) {
            EXPECT_THAT(run.out, IsEmpty());
        }
    }
}

TEST(Cli, VersionNamesTheSignatureFolder) {
    const auto run = runCli({"--version"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.out, HasSubstr(std::string("quarvel ") + QUARVEL_VERSION_TEXT + "\n"));
    EXPECT_THAT(run.out, HasSubstr(std::string("libclamav ") + cl_retver() + "\n"));
    EXPECT_THAT(run.out, HasSubstr(std::string("signature databases: ") + cl_retdbdir() + "\n"));
}

// No one should take a scan for more than it is.
TEST(Cli, HelpAndVersionSayWhatAScanLooksAt) {
    const std::string sentence =
        "Archives are unpacked; other formats (executables, office documents, PDF, mail, web pages)\n"
        "are matched on their raw bytes only, so signatures that need those parsers do not fire.\n";
    for (const char* option : {"--help", "--version"}) {
        EXPECT_THAT(runCli({option}).out, HasSubstr(sentence)) << option;
    }
}

TEST(Cli, StatusPrintsTheEngineTextForAnyCode) {
    for (const int code : {0, 1, 8, -1, -2, 12345}) {
        SCOPED_TRACE(code);
        const auto run = runCli({"status", std::to_string(code)});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, std::string(cl_strerror(static_cast<cl_error_t>(code))) + "\n");
    }
}

} // namespace
} // namespace quarvel::test
