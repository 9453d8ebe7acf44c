#include "runtime/text_layout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano {
namespace {

// A monospaced fake face: every character one cell wide.
std::vector<std::string> lay(std::string_view caption, double cells, Align align = Align::Left)
{
    std::vector<std::string> out;
    for (const TextLine &l : layoutText(caption, cells, align, [](char) { return 1.0; }))
        out.emplace_back(l.text(caption));
    return out;
}

// A caption in a room of so many cells, and the lines it gives.
struct Case {
    const char *name;
    std::string caption;
    double cells;
    std::vector<std::string> lines;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
std::string caseName(const testing::TestParamInfo<Case> &info) { return info.param.name; }

class WrapRule : public testing::TestWithParam<Case> {};

TEST_P(WrapRule, GivesTheLines)
{
    const Case &c = GetParam();
    EXPECT_EQ(lay(c.caption, c.cells), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Left, WrapRule,
    testing::Values(
        // One space of a run is consumed by the break; the rest indent.
        Case{"RunBreaksInside",
             "ab" + std::string(14, ' ') + "cd",
             10,
             {"ab" + std::string(8, ' '), std::string(5, ' ') + "cd"}},
        // A word that does not fit moves down; its spaces stay behind.
        Case{"WordMovesDown", "abc  defgh", 8, {"abc  ", "defgh"}},
        Case{"LeadingSpacesKept", "   ab cd", 5, {"   ab", "cd"}},
        // A run longer than a line leaves a line of only spaces.
        Case{"RunLeavesEmptyLine",
             "ab" + std::string(13, ' ') + "cd",
             5,
             {"ab   ", std::string(5, ' '), "   cd"}},
        Case{"ExactFitNoBreak", "abcde", 5, {"abcde"}},
        Case{"TrailingSpacesStay", "ab  ", 10, {"ab  "}},
        // Wider than the whole label: broken after the last character that fits.
        Case{"LongWordBreaks", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        Case{"LongWordAfterIndent", "  abcdefg", 4, {"  ", "abcd", "efg"}},
        Case{"NarrowerThanOneCharacter", "ab", 0, {"a", "b"}}, Case{"Empty", "", 10, {}}),
    caseName);

TEST(WrapRule, CentredBreaksAsLeftAndCentresEachLineWithItsSpaces)
{
    const std::string caption = "ab" + std::string(14, ' ') + "cd";
    const auto left = layoutText(caption, 10, Align::Left, [](char) { return 1.0; });
    const auto centred = layoutText(caption, 10, Align::Centre, [](char) { return 1.0; });
    ASSERT_EQ(centred.size(), left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(centred[i].start, left[i].start);
        EXPECT_EQ(centred[i].length, left[i].length);
    }
    EXPECT_DOUBLE_EQ(centred[0].x, 0);    // 10 cells wide: flush
    EXPECT_DOUBLE_EQ(centred[1].x, 1.5);  // 7 cells, spaces counted
    const auto right = layoutText(caption, 10, Align::Right, [](char) { return 1.0; });
    EXPECT_DOUBLE_EQ(right[1].x, 3);
}

TEST(WrapRule, UsesEachCharactersOwnAdvance)
{
    // 'W' is three cells: "aW b" is 6 wide and fills the line; counted as
    // one cell it would leave room for " c".
    const auto advance = [](char c) { return c == 'W' ? 3.0 : 1.0; };
    const std::string caption = "aW b c";
    const auto lines = layoutText(caption, 6, Align::Left, advance);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text(caption), "aW b");
    EXPECT_DOUBLE_EQ(lines[0].width, 6);
    EXPECT_EQ(lines[1].text(caption), "c");
}

TEST(WrapRule, BlankLinesAreRecognised)
{
    const std::string caption = "ab" + std::string(13, ' ') + "cd";
    const auto lines = layoutText(caption, 5, Align::Left, [](char) { return 1.0; });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].blank(caption));
    EXPECT_TRUE(lines[1].blank(caption));
}

// A button's caption on a fake face where a run is as wide as its
// characters, each one cell, less half a cell for every "AV" in it: the
// rule measures whole runs, as they are drawn, so the pair's kerning counts.
double kernedRun(std::string_view run)
{
    double width = double(run.size());
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
        if (run.substr(i, 2) == "AV")
            width -= 0.5;
    }
    return width;
}

std::vector<std::string> broken(std::string_view caption, double room)
{
    const std::vector<std::string_view> lines = breakButtonCaption(caption, room, kernedRun);
    return {lines.begin(), lines.end()};
}

class ButtonCaptionRule : public testing::TestWithParam<Case> {};

TEST_P(ButtonCaptionRule, GivesTheLines)
{
    const Case &c = GetParam();
    EXPECT_EQ(broken(c.caption, c.cells), c.lines);
}

// A hair less than a width, in a room of about a button's size.
constexpr double kHair = 1.0 / 1024;

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonCaptionRule,
    testing::Values(
        Case{"ExactlyTheCaptionsWidthFits", "Previous Menu", 13, {"Previous Menu"}},
        Case{"AHairLessBreaks", "Previous Menu", 13 - kHair, {"Previous", "Menu"}},
        Case{"ExactlyALinesWidthFits", "abcd efgh ij", 9, {"abcd efgh", "ij"}},
        Case{"AHairLessThanALineBreaksBeforeItsWord",
             "abcd efgh ij",
             9 - kHair,
             {"abcd", "efgh ij"}},
        // Kerned, "AVAV" is three cells and fits in three; counted
        // character by character it would be four.
        Case{"RunsAreMeasuredWhole", "AVAV AV", 3, {"AVAV", "AV"}},
        // A word wider than the room stays whole on a line of its own, and
        // the space after it ends that line.
        Case{"LongWordStaysWhole", "ab cdefghijklmn op", 10, {"ab", "cdefghijklmn", "op"}},
        Case{"LongWordAlone", "cdefghijklmn", 10, {"cdefghijklmn"}},
        Case{"LongWordLast", "ab cdefghijklmn", 10, {"ab", "cdefghijklmn"}},
        // Eight spaces of the run stay on line 1 (not drawn), the ninth is
        // consumed, the last five indent "cd".
        Case{"RunBreaksInside",
             "ab" + std::string(14, ' ') + "cd",
             10,
             {"ab", std::string(5, ' ') + "cd"}},
        Case{"RunLeavesEmptyLine", "ab" + std::string(13, ' ') + "cd", 5, {"ab", "", "   cd"}},
        Case{"NoRoom", "ab c", 0, {"ab", "c"}}, Case{"Empty", "", 10, {}}),
    caseName);

}  // namespace
}  // namespace veltrano
