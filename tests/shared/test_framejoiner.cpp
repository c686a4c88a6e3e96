/*
 * Checks a FrameJoiner whose Feed returns the finished frames themselves and whose Pending returns
 * the text still held. Each table case compares both after its last read, so text wrongly kept
 * shows up as well as a wrong frame.
 */
#include "shared/FrameJoiner.h"

#include <gtest/gtest.h>

namespace {

struct JoinCase {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> frames;
    std::string pending;
};

class Joining : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Joining, FramesComeOutWholeAndInOrder) {
    const JoinCase& c = GetParam();
    // The bound is small so that the overflow case can pass it: 5 + 70 = 75 bytes. In its second
    // read the "#" after "y;" then has to count as the start of the next frame, not as the end of
    // the dropped one.
    FrameJoiner joiner(64);
    std::vector<std::string> got;
    for (const auto& read : c.reads)
        for (auto& f : joiner.Feed(read))
            got.push_back(f);
    EXPECT_EQ(got, c.frames);
    EXPECT_EQ(joiner.Pending(), c.pending);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Joining,
    ::testing::Values(
        JoinCase{"one", {"#STA:1,001;A01:5;#"}, {"#STA:1,001;A01:5;#"}, ""},
        JoinCase{"two_in_one_read", {"#STA:1,001;#\r\n#STB:2,002;#"}, {"#STA:1,001;#", "#STB:2,002;#"}, ""},
        JoinCase{"split", {"#STA:1,0", "01;A01:5;#"}, {"#STA:1,001;A01:5;#"}, ""},
        JoinCase{"split_in_start", {"xx#", "S", "TA:1;#"}, {"#STA:1;#"}, ""},
        JoinCase{"end_and_next_start", {"#STA:1;", "#@#ST", "B:2;#"}, {"#STA:1;#", "#STB:2;#"}, ""},
        JoinCase{"false_start", {"#SX#STA:9;#"}, {"#STA:9;#"}, ""},
        JoinCase{"garbage_only", {"hello", "@888"}, {}, ""},
        JoinCase{"open_frame_waits", {"#STA:1,001;A01"}, {}, "#STA:1,001;A01"},
        // Past the bound of 64 bytes the open frame is dropped and the stream picks up again.
        JoinCase{"overflow", {"#STA:" + std::string(70, 'x'), "y;#STA:2;#"}, {"#STA:2;#"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Joining, AFloodWithoutEndNeverHoldsMoreThanTheBound) {
    FrameJoiner joiner(8192);
    joiner.Feed("#STA:");
    for (int i = 0; i < 1000; ++i) {
        joiner.Feed(std::string(1024, 'z'));
        // Checked after each read, since the size could pass the bound and fall back before the
        // loop ends.
        ASSERT_LE(joiner.Pending().size(), 8192u);
    }
    EXPECT_GT(joiner.Overflows(), 0u);
    EXPECT_EQ(joiner.Feed("#STA:ok;#"), std::vector<std::string>{"#STA:ok;#"});
}

} // namespace
