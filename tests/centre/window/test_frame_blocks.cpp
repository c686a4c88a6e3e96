/*
 * Stacks frame blocks of unlike height and reads the time, source and data lists back row by row,
 * newest block on top. The expected rows are spelled out in full, so a block that gives a wrong
 * number of rows in one list shifts what lies below it. Removal at the bottom, an addition on top
 * and a clear then follow on the same object.
 */
#include "centre/window/FrameBlocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace centre;

namespace {
constexpr std::time_t Noon = 1736078400; // 2025-01-05 12:00:00 UTC

// Reads through LineCount and Rows together, so a count that disagrees with the rows shows up as a
// vector of the wrong length.
std::vector<std::string> Lines(const FrameBlocks& blocks, FrameBlocks::Kind list) {
    std::vector<std::string> out;
    for (int row = 0; row < blocks.LineCount(list); ++row)
        out.push_back(blocks.Rows(list).Line(row));
    return out;
}

class FrameBlocksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The expected times are clock texts such as 12:00:00 for Noon, so the zone is fixed
        // before a frame is formatted; tzset makes the C library take up the new TZ.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};
} // namespace

// Blocks of unlike height side by side (the first after a clear, a dump, a frame in three
// pieces): each row of each list is found in its own block, also after the oldest left.
TEST_F(FrameBlocksTest, EveryRowComesFromItsBlock) {
    FrameBlocks blocks;
    blocks.AddFrame(Noon, "A  (1)", "#STA:1#", {}, true);
    blocks.AddLines("  12:00:01", "B  (2)", "23 53 54");
    blocks.AddFrame(Noon + 2, "C  (3)", "#STA:3", {"  more", "  end#"}, false);
    blocks.AddFrame(Noon + 3, "D  (4)", "#STA:4#", {}, false);

    const std::vector<std::string> time = {"  ", "  12:00:03",             // D
                                           "  ", "  12:00:02", "  ", "  ", // C
                                           "  ", "  12:00:01",             // B
                                           "  ", "  12:00:00", "   "};     // A, first
    const std::vector<std::string> source = {"   ", "  D  (4)", "   ", "  C  (3)", "   ", "   ",
                                             "  ",  "  B  (2)", "   ", "  A  (1)", "   "};
    // A was added with true as its last argument and ends in an extra row in the other two lists
    // but not here: 2 + 4 + 2 + 2 = 10 rows against 11.
    const std::vector<std::string> data = {"   ",    "#STA:4#", "   ",      "#STA:3", "  more",
                                           "  end#", "  ",      "23 53 54", "   ",    "#STA:1#"};
    EXPECT_EQ(Lines(blocks, FrameBlocks::TimeList), time);
    EXPECT_EQ(Lines(blocks, FrameBlocks::SourceList), source);
    EXPECT_EQ(Lines(blocks, FrameBlocks::DataList), data);
    EXPECT_EQ(blocks.Rows(FrameBlocks::DataList).Line(data.size()), ""); // past the bottom

    FrameBlocks::Lines left{};
    blocks.PopOldest(left);
    blocks.PopOldest(left);
    // PopOldest adds to the counts it is given, hence the zeroed start: A takes 3, 3 and 2 rows, B
    // takes 2 of each, together 5, 5 and 4.
    EXPECT_EQ(left, (FrameBlocks::Lines{5, 5, 4}));
    EXPECT_EQ(Lines(blocks, FrameBlocks::TimeList), std::vector<std::string>(time.begin(), time.begin() + 6));
    EXPECT_EQ(Lines(blocks, FrameBlocks::DataList), std::vector<std::string>(data.begin(), data.begin() + 6));

    blocks.AddFrame(Noon + 4, "E  (5)", "#STA:5#", {}, false);
    EXPECT_EQ(Lines(blocks, FrameBlocks::SourceList)[1], "  E  (5)");
    EXPECT_EQ(Lines(blocks, FrameBlocks::SourceList)[3], "  D  (4)");
    // The 6 rows left of D and C plus 2 for E.
    EXPECT_EQ(blocks.LineCount(FrameBlocks::DataList), 8);

    blocks.Clear();
    EXPECT_EQ(blocks.Count(), 0u);
    for (auto list : {FrameBlocks::TimeList, FrameBlocks::SourceList, FrameBlocks::DataList})
        EXPECT_EQ(blocks.LineCount(list), 0);
}
