// The progress bar: on a terminal, and never in output that is not one.
#include "CliTest.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace quarvel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ScanTerminal : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // A long folder name of two-byte characters: the bar must cut it to the terminal's
        // width, between characters.
        m_tree = "tree/";
        for (int i = 0; i < 75; ++i) {
            m_tree += "\xc3\xa9";
        }
        for (int i = 0; i < 20; ++i) {
            file(m_tree + "/f" + std::to_string(i));
        }
        m_marked = file(m_tree + "/marked", kMarkerText);
    }

    std::string m_tree;
    std::string m_marked;
};

TEST_F(ScanTerminal, ProgressBarShowsIndexTotalAndFileOnATerminal) {
    const auto run = runCli({"scan", path("tree")}, onTerminal()); // 100 columns

    EXPECT_EQ(run.exitStatus, 1);
    const std::string erase = "\r\x1b[K";
    EXPECT_THAT(run.out, HasSubstr(erase + "[########################] 21/21 ..."));
    EXPECT_THAT(run.out, HasSubstr(m_marked + ": " + kMarkerName));
    // Every drawing of the bar fits in the terminal's width.
    const std::string bar = erase + "[";
    for (std::size_t at = run.out.find(bar); at != std::string::npos; at = run.out.find(bar, at + 1)) {
        const std::size_t start = at + erase.size();
        const std::size_t end = std::min(run.out.find_first_of("\r\n", start), run.out.size());
        const std::string drawn = run.out.substr(start, end - start);
        EXPECT_LE(drawn.size(), 99u) << drawn;
        EXPECT_NO_THROW((void)nlohmann::json(drawn).dump()) << "cut inside a character: " << drawn;
    }
    // The bar is gone before the summary.
    const auto summary = run.out.find("SCAN SUMMARY");
    ASSERT_NE(summary, std::string::npos);
    EXPECT_THAT(run.out.substr(summary), Not(HasSubstr("\x1b[")));
}

// Output to a pipe or a file, standard error on a terminal: the bar shows there, one over all
// paths, and the report stays plain.
TEST_F(ScanTerminal, ProgressBarShowsWheneverStandardErrorIsATerminal) {
    file("second/a");
    file("second/b");
    const auto loose = file("loose.txt");

    const auto run = runCli({"scan", "--json", path("tree"), path("second"), loose}, errOnTerminal());

    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("\r\x1b[Klisting " + path("tree").substr(0, 20)));
    EXPECT_THAT(run.err, HasSubstr("\r\x1b[Klisting " + path("second") + "..."));
    // The counts run on from the first folder's 21 files: 23 after the second, 24 after the file.
    EXPECT_THAT(run.err, HasSubstr("] 23/23 " + path("second/")));
    EXPECT_THAT(run.err, HasSubstr("] 24/24 " + loose));
    EXPECT_THAT(run.err, Not(HasSubstr("] 1/2 ")));
    EXPECT_THAT(run.out, Not(HasSubstr("\x1b")));
    EXPECT_EQ(linesOf(run.out).size(), 25u); // 24 results and the summary
    for (const auto& line : linesOf(run.out)) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
}

TEST_F(ScanTerminal, NoProgressBarWhenOutputIsNotATerminal) {
    const auto run = runCli({"scan", path("tree")});

    EXPECT_EQ(run.exitStatus, 1);
    for (const auto& stream : {run.out, run.err}) {
        EXPECT_THAT(stream, Not(HasSubstr("\r")));
        EXPECT_THAT(stream, Not(HasSubstr("\x1b")));
    }
    EXPECT_THAT(reportLines(run.out).size(), 1u);
}

} // namespace
} // namespace quarvel::test
