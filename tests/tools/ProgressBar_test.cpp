// The progress bar's text: within the terminal's width, cut between characters, one line.
#include "ProgressBar.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace quarvel::cli {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

// dump() throws type_error on a string that is not valid UTF-8; the dumped text itself is of no
// use here.
bool isValidUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

// The bar has 24 cells: 1 of 4 fills 6 of them, 4 of 4 all 24.
TEST(ProgressBar, BarCountsAndPath) {
    EXPECT_EQ(ProgressBar::render(1, 4, "/d/a", 80), "[######------------------] 1/4 /d/a");
    EXPECT_EQ(ProgressBar::render(4, 4, "C:\\d\\b", 80), "[########################] 4/4 C:\\d\\b");
}

TEST(ProgressBar, LongPathsAreCutFromTheFrontBetweenCharacters) {
    std::string twoByte;
    std::string threeByte;
    for (int i = 0; i < 60; ++i) {
        twoByte += "\xc3\xa9";       // é
        threeByte += "\xe2\x82\xac"; // €
    }
    for (const std::string& name : {std::string(200, 'n'), twoByte, threeByte}) {
        // Six widths in a row shift the cut through whole two-byte and three-byte characters. The
        // bar stays the same: 7 of 120 is 1.4 cells, shown as one.
        for (int columns = 50; columns < 56; ++columns) { // every position of a cut
            SCOPED_TRACE(columns);
            const std::string bar = ProgressBar::render(7, 120, "/d/" + name + "/file", columns);
            // size() counts bytes, so for multi-byte names this is stricter than a limit in
            // columns.
            EXPECT_LE(bar.size(), static_cast<std::size_t>(columns - 1));
            EXPECT_TRUE(isValidUtf8(bar)) << bar;
            EXPECT_THAT(bar, StartsWith("[#-----------------------] 7/120 ..."));
            EXPECT_THAT(bar, EndsWith("/file"));
        }
    }
}

// Line feed, carriage return and escape each become one question mark; the rest of the escape
// sequence stays as plain text.
TEST(ProgressBar, ControlCharactersCannotBreakTheLine) {
    const std::string bar = ProgressBar::render(1, 1, "/d/a\nb\rc\x1b[2J", 80);
    EXPECT_THAT(bar, EndsWith("/d/a?b?c?[2J"));
}

TEST(ProgressBar, ListingLineKeepsTheEndOfTheFolderAndFits) {
    EXPECT_EQ(ProgressBar::renderListing("/srv/share", 80), "listing /srv/share...");
    const std::string longFolder = "/" + std::string(200, 'd') + "/end";
    const std::string line = ProgressBar::renderListing(longFolder, 60);
    // 60 columns leave 59 to fill: 11 for "listing ...", 3 for the closing dots and 45 for the
    // folder's end.
    EXPECT_EQ(line.size(), 59u);
    EXPECT_THAT(line, StartsWith("listing ..."));
    EXPECT_THAT(line, EndsWith("/end..."));
    EXPECT_EQ(ProgressBar::renderListing(longFolder, 5), "list");
}

// At half way 12 cells would be filled, but ten columns hold the bracket and nine of them.
TEST(ProgressBar, NarrowTerminalGetsAsMuchOfTheBarAsFits) {
    EXPECT_EQ(ProgressBar::render(1, 2, "/d/a", 11), "[#########"); // 10 columns, one spare
    EXPECT_EQ(ProgressBar::render(1, 2, "/d/a", 0), "");
}

} // namespace
} // namespace quarvel::cli
