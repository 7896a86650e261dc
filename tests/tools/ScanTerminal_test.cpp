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
