// scan --database DIR and QUARVEL_DATABASE: the binary loads the signatures of a folder of the
// user's own, with no mount namespace and the machine's database folder untouched.
#include "CliProcess.h"
#include "support/Md5.h"
#include "support/TempDir.h"

#include <algorithm>
#include <boost/algorithm/string/split.hpp>
#include <clamav.h>
#include <gmock/gmock.h>

namespace quarvel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class DatabaseOption : public ::testing::Test {
protected:
    void SetUp() override {
        // The signature and the file are made from the same string, so digest and size stay right
        // when the text changes. The line reads digest, size, name; the size here is 20 bytes,
        // line feed included.
        const std::string hashed = "known by its digest\n";
        m_dir.write("own/mine.hdb", md5Hex(hashed) + ":" + std::to_string(hashed.size()) + ":Own.Hashed\n");
        // Target 0 means any file type and * any offset, so the pattern is found behind "head ".
        // The pattern itself has to be written in hex.
        m_dir.write("own/mine.ndb", "Own.Body:0:*:" + hexText("own-body-pattern-51c2") + "\n");
        m_hashed = m_dir.write("files/hashed.txt", hashed);
        m_body = m_dir.write("files/body.bin", "head own-body-pattern-51c2 tail");
        m_clean = m_dir.write("files/clean.txt", "nothing here\n");
    }

    // A loaded engine looks leaked to the leak checker; the suppressions say why. Clean verdicts
    // go to a cache folder of the test's own, not the user's.
    CliOptions options(std::vector<std::string> env = {}) const {
        CliOptions options;
        options.env = std::move(env);
        options.env.push_back(std::string("LSAN_OPTIONS=suppressions=") + QUARVEL_LSAN_SUPPRESSIONS);
        options.env.push_back("XDG_CACHE_HOME=" + m_dir.path().native() + "/cache");
        options.unset.push_back("QUARVEL_DATABASE");
        return options;
    }

    TempDir m_dir;
    std::string m_hashed;
    std::string m_body;
    std::string m_clean;
};

// The three ways to name the folder must give the same result.
TEST_F(DatabaseOption, ScanFindsWhatTheFolderDescribes) {
    const std::string own = (m_dir.path() / "own").string();
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
    } cases[] = {
        {"--database DIR", {"scan", "--database", own, m_dir.native() + "/files"}, {}},
        {"--database=DIR", {"scan", "--database=" + own, m_dir.native() + "/files"}, {}},
        {"QUARVEL_DATABASE", {"scan", m_dir.native() + "/files"}, {"QUARVEL_DATABASE=" + own}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = runCli(c.args, options(c.env));
        EXPECT_EQ(run.exitStatus, 1) << run.err;
        // ClamAV adds .UNOFFICIAL to the names of signatures that come from outside its own signed
        // databases.
        EXPECT_THAT(run.out, HasSubstr(m_hashed + ": Own.Hashed.UNOFFICIAL FOUND\n"));
        EXPECT_THAT(run.out, HasSubstr(m_body + ": Own.Body.UNOFFICIAL FOUND\n"));
        // Three files, since own lies outside the scanned folder and its signature files are not
        // counted.
        EXPECT_THAT(run.out, HasSubstr("Scanned files: 3\nInfected files: 2\nErrors: 0\n"));
    }
}

TEST_F(DatabaseOption, VersionNamesTheFolderAndAMissingOneIsExplained) {
    const std::string own = (m_dir.path() / "own").string();
    auto run = runCli({"--version"}, options({"QUARVEL_DATABASE=" + own}));
    EXPECT_THAT(run.out, HasSubstr("signature databases: " + own + "\n"));
    run = runCli({"--version"}, options());
    EXPECT_THAT(run.out, HasSubstr(std::string("signature databases: ") + cl_retdbdir() + "\n"));

    const std::string missing = m_dir.native() + "/no-such-folder";
    // The file to scan exists and is clean, so status 2 can come from the missing folder alone.
    run = runCli({"scan", "--database", missing, m_clean}, options());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err,
                HasSubstr("cannot load the signature databases from " + missing + ": it does not exist"));
    EXPECT_THAT(run.err, HasSubstr("--database"));
    EXPECT_THAT(run.out, IsEmpty());
}

// What libclamav says of a folder it cannot load comes after the command's own message, as the
// command's own lines, each once; nothing of it raw.
TEST_F(DatabaseOption, LibclamavsWordsFollowTheCommandsOwnMessage) {
    const std::string broken = m_dir.native() + "/broken";
    m_dir.write("broken/bad.ndb", "not a signature\n");
    const auto run = runCli({"scan", "--database", broken, m_clean}, options());
    EXPECT_EQ(run.exitStatus, 2);
    std::vector<std::string> lines;
    boost::split(lines, run.err, [](char c) { return c == '\n'; });
    lines.pop_back(); // after the last line end
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_THAT(lines.front(), HasSubstr("quarvel: cannot load the signature databases from " + broken));
    EXPECT_THAT(run.err, Not(HasSubstr("LibClamAV")));
    const std::string said =
        "quarvel: libclamav error: Can't load " + broken + "/bad.ndb: Malformed database";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), said), 1) << run.err;
    for (const std::string& line : lines) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    }
}

} // namespace
} // namespace quarvel::test
