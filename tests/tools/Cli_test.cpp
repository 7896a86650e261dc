// quarvel's usage, --help, --version and the status command.
#include "CliProcess.h"
#include "quarvel_build/BuildConfig.h"

#include <clamav.h>
#include <gmock/gmock.h>

namespace quarvel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Starts the real binary through runCli and compares the exit status, standard output and standard
// error with what a table row or a literal text expects. Version and status texts are worked out
// in the test process with cl_retver, cl_retdbdir and cl_strerror, so the test and the binary have
// to use the same libclamav for them to agree. Failed checks do not stop a loop, so one run
// reports the cases that differ together. No run leaves anything for the next, so rows can be
// added or moved freely.
TEST(Cli, UsageHelpAndBadArguments) {
    const struct {
        std::vector<std::string> args;
        // Decides more than the exit status check: a value other than 0 also makes the loop
        // require that standard output stays empty.
        int status;
        // Both texts are matched as substrings, and an empty expected text is contained in any
        // output, so a row can leave a stream unchecked.
        std::string out; // text that standard output contains
        std::string err; // text that standard error contains
    } cases[] = {
        {{"--help"},
         0,
         "\n  scan [--json] [--move] [--no-cache] [--database DIR] [--max-filesize SIZE] [--max-scansize "
         "SIZE] [--exclude-dir REGEX] [--exclude REGEX] [--] "
         "PATH...\n",
         ""},
        {{"-h"}, 0, "\n  status [--json] [--] CODE\n", ""},
        {{"help", "scan"},
         0,
         "Usage: quarvel scan [--json] [--move] [--no-cache] [--database DIR] [--max-filesize SIZE] "
         "[--max-scansize SIZE] [--exclude-dir REGEX] [--exclude REGEX] "
         "[--] PATH...",
         ""},
        {{"scan", "--help"}, 0, "Exit status: 0 nothing found, 1 something found, 2 an error", ""},
        {{"scan", "x", "--help"}, 0, "Usage: quarvel scan", ""}, // wherever it stands
        {{"isolate", "-h", "--bogus"}, 0, "Usage: quarvel isolate", ""},
        {{"status", "-h"}, 0, "Usage: quarvel status [--json] [--] CODE", ""},
        {{}, 2, "", "Usage: quarvel COMMAND"},
        {{"frobnicate"}, 2, "", "quarvel: unknown command 'frobnicate' (see quarvel --help)\n"},
        {{"scna", "x"}, 2, "", "unknown command 'scna'; did you mean 'scan'?"},
        {{"help", "lsit"}, 2, "", "unknown command 'lsit'; did you mean 'list'?"},
        {{"iso"}, 2, "", "did you mean 'isolate'?"},
        {{"--verison"}, 2, "", "unknown command '--verison'; did you mean '--version'?"},
        {{"version"}, 2, "", "unknown command 'version'; did you mean '--version'?"},
        {{"-v"}, 2, "", "unknown command '-v'; did you mean '-V'?"},
        {{"-r", "x"}, 2, "", "unknown command '-r'; quarvel scan goes into folders by itself"},
        {{"/"}, 2, "", "unknown command '/'; to scan it: quarvel scan /"},
        {{"scan", "-r", "x"}, 2, "", "unknown option '-r'; quarvel scan goes into folders by itself"},
        {{"scan", "-d", "db", "x"},
         2,
         "",
         "unknown option '-d'; quarvel scan takes a signature folder as --database DIR"},
        {{"isolate", "-d", "x"}, 2, "", "unknown option '-d' (see"},
        {{"purge"}, 2, "", "expects at least one PATH, or --all FOLDER, or --older-than DAYS"},
        {{"purge", "--all"}, 2, "", "--all expects one FOLDER"},
        {{"purge", "--all", "--older-than", "1", "Q"},
         2,
         "",
         "give PATH..., or one of --all FOLDER and --older-than DAYS"},
        {{"purge", "--older-than", "1", "a", "b"}, 2, "", "--older-than takes at most one FOLDER"},
        {{"purge", "--older-than", "-1"}, 2, "", "--older-than takes a whole number of days, not '-1'"},
        {{"purge", "--older-than", "1.5"}, 2, "", "not '1.5'"},
        {{"scan"}, 2, "", "quarvel scan: expects at least one PATH (see quarvel scan --help)"},
        {{"scan", "--fast", "x"}, 2, "", "unknown option '--fast'"},
        {{"scan", "--jsno", "x"}, 2, "", "unknown option '--jsno'; did you mean --json?"},
        {{"scan", "-j", "x"}, 2, "", "unknown option '-j'"},
        {{"scan", "x", "--database"}, 2, "", "--database needs a DIR"},
        {{"scan", "--database=", "x"}, 2, "", "--database needs a DIR"},
        {{"isolate", "x", "--info"},
         2,
         "",
         "quarvel isolate: --info needs a TEXT (see quarvel isolate --help)"},
        {{"isolate", "--info", "--delete", "x"}, 2, "", "--info needs a TEXT"},
        {{"isolate", "x", "--delete=yes"}, 2, "", "--delete takes no value"},
        {{"isolate", "x", "--delte"}, 2, "", "did you mean --delete?"},
        {{"restore"}, 2, "", "expects one PATH"},
        {{"restore", "a", "b"}, 2, "", "expects one PATH"},
        {{"list", "a", "b"}, 2, "", "expects at most one DRIVE"},
        {{"list", "--force"}, 2, "", "unknown option '--force'"},
        {{"status"}, 2, "", "expects one CODE"},
        {{"status", "1", "2"}, 2, "", "expects one CODE"},
        {{"status", "one"}, 2, "", "'one' is not a status code"},
        {{"status", "1x"}, 2, "", "'1x' is not a status code"},
        {{"status", "-"}, 2, "", "'-' is not a status code"}, // an operand, not an option
        // Numbers, but no scan reports them.
        {{"status", "99"}, 2, "", "quarvel status: 99 is not a status code that a scan reports"},
        {{"status", "--", "-3"}, 2, "", "-3 is not a status code"},
        {{"unisolate", "x"},
         2,
         "",
         "unknown command 'unisolate'; to put a quarantined file back: quarvel restore PATH"},
        {{"delete"},
         2,
         "",
         "unknown command 'delete'; to delete quarantined files for good: quarvel purge PATH"},
        {{"remove", "x"}, 2, "", "to delete quarantined files for good: quarvel purge PATH"},
        {{"scan", "-"}, 2, "", "quarvel scan: '-' is not a path"},
    };
    for (const auto& c : cases) {
        // front() on an empty vector is undefined, so the run without arguments gets a label of
        // its own. The label shows the first argument alone; rows that share a command are told
        // apart by the expected text in the failure message.
        SCOPED_TRACE(c.args.empty() ? "(no arguments)" : c.args.front() + " ...");
        const auto run = runCli(c.args);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_THAT(run.out, HasSubstr(c.out));
        EXPECT_THAT(run.err, HasSubstr(c.err));
        // A refused command line writes its message to standard error alone, so a script that
        // reads standard output gets nothing it could take for a result. For example, purge
        // --older-than 1.5 must end with 2, print nothing on standard output and name '1.5' on
        // standard error.
        if (c.status != 0) {
            EXPECT_THAT(run.out, IsEmpty());
        }
        // The run without arguments is exempt, as it is answered with the usage text. The other
        // rows, successful ones included, must not put the command list on standard error.
        if (!c.args.empty()) {
            EXPECT_THAT(run.err, Not(HasSubstr("Commands:"))) << "a mistake is answered in one line";
        }
    }
}

TEST(Cli, VersionNamesTheSignatureFolder) {
    // No options are passed, so the child sees the test's own environment. QUARVEL_DATABASE must
    // not be set there, because it replaces the signature folder that --version prints.
    const auto run = runCli({"--version"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.out, HasSubstr(std::string("quarvel ") + QUARVEL_VERSION_TEXT + "\n"));
    EXPECT_THAT(run.out, HasSubstr(std::string("libclamav ") + cl_retver() + "\n"));
    EXPECT_THAT(run.out, HasSubstr(std::string("signature databases: ") + cl_retdbdir() + "\n"));
}

// No one should take a scan for more than it is.
TEST(Cli, HelpAndVersionSayWhatAScanLooksAt) {
    // The match includes both line feeds, so wrapping this text differently in the binary fails
    // the test even when the words stay the same.
    const std::string sentence =
        "Archives are unpacked; other formats (executables, office documents, PDF, mail, web pages)\n"
        "are matched on their raw bytes only, so signatures that need those parsers do not fire.\n";
    for (const char* option : {"--help", "--version"}) {
        EXPECT_THAT(runCli({option}).out, HasSubstr(sentence)) << option;
    }
}

TEST(Cli, StatusPrintsTheTextOfEveryCodeAScanReports) {
    const struct {
        // Holds what follows the command name; the loop puts "status" in front. The row {"--",
        // "-2"} therefore runs as: status -- -2.
        std::vector<std::string> args;
        // The whole of standard output apart from the line feed, compared for equality and not as
        // a substring.
        std::string text;
    } cases[] = {
        {{"0"}, cl_strerror(CL_CLEAN)},
        {{"1"}, cl_strerror(CL_VIRUS)},
        {{"8"}, cl_strerror(static_cast<cl_error_t>(8))},
        // The library's own codes, which the engine library does not know.
        {{"-1"}, "the signature databases are not loaded"},
        {{"--", "-2"}, "the folder scan was stopped"},
    };
    for (const auto& c : cases) {
        // The code is the last argument in each row, so the label is right also where "--" stands
        // before it. Negative codes are covered in both forms: -1 typed bare and -2 after the end
        // of options.
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args{"status"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runCli(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, c.text + "\n");
    }
    // The record is compared as text, so the order of the keys and the lack of spaces count too.
    // The library's text is pasted in without JSON escaping, which holds as long as it has no
    // quote or backslash.
    auto run = runCli({"status", "--json", "1"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, R"({"type":"status","code":1,"known":true,"text":")" +
                           std::string(cl_strerror(CL_VIRUS)) + "\"}\n");
    // With --json an unknown code still gives a record on standard output, with known false and no
    // text key, while the exit status is 2. The plain form, as in status 99 above, leaves standard
    // output empty.
    run = runCli({"status", "--json", "7777"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "{\"type\":\"status\",\"code\":7777,\"known\":false}\n");
}

} // namespace
} // namespace quarvel::test
