/*
 * Feeds FrameJoiner streams cut at different places and checks which frames, from "#STA:" to ";#",
 * come out. The table cases pass through FramesOf, which gathers the frames of successive reads on
 * one joiner, so where a read ends must not change the list. The plain tests look at what one Feed
 * reports about its read, at the pending text and at the size limit given to the constructor.
 */
#include "shared/protocol/FrameJoiner.h"

#include <gtest/gtest.h>

namespace {
struct JoinCase {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> frames; // every frame found, in order
};

// All reads go to the caller's one joiner, because a frame opened in one read may be closed in a
// later one.
std::vector<std::string> FramesOf(FrameJoiner& joiner, const std::vector<std::string>& reads) {
    std::vector<std::string> all;
    for (const auto& r : reads) {
        auto result = joiner.Feed(r);
        all.insert(all.end(), result.frames.begin(), result.frames.end());
    }
    return all;
}
} // namespace

class Joining : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Joining, FindsFramesInTheStream) {
    FrameJoiner joiner;
    EXPECT_EQ(FramesOf(joiner, GetParam().reads), GetParam().frames);
}

const std::string A = "#STA:000001,123;A01:1;#";
const std::string B = "#STA:000002,456;A01:2;#";

INSTANTIATE_TEST_SUITE_P(
    Cases, Joining,
    ::testing::Values(JoinCase{"OnePiece", {A}, {A}},
                      JoinCase{"ThreePieces", {"#STA:000001,", "123;A01", ":1;#"}, {A}},
                      JoinCase{"TwoInOneRead", {A + B}, {A, B}},
                      JoinCase{"ReadEndsOneAndStartsNext",
                               {A.substr(0, 10), A.substr(10) + B.substr(0, 7), B.substr(7)},
                               {A, B}},
                      JoinCase{"SplitInsideTheStartMark", {"#", "S", "TA:000001,123;A01:1;#"}, {A}},
                      JoinCase{"SplitAfterHashOfNextStart", {A + "#S", "TA:000002,456;A01:2;#"}, {A, B}},
                      JoinCase{"NewStartDropsUnfinished", {"#STA:000009,999;A01:", B}, {B}},
                      JoinCase{"NewStartInsideOneRead", {"#STA:000009,999;" + B}, {B}},
                      JoinCase{"JunkAroundFrames", {"\r\nxyz" + A + "\r\n", "noise" + B}, {A, B}},
                      JoinCase{"ByteByByte",
                               [] {
                                   // Two frames of 23 bytes become 46 reads of one byte, so both
                                   // marks are split at each possible place.
                                   std::vector<std::string> v;
                                   for (char c : A + B)
                                       v.push_back(std::string(1, c));
                                   return v;
                               }(),
                               {A, B}},
                      JoinCase{"NoFrame", {"Password is error!", "12345"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Joining, ReportsWholeFramesAndNonFrameReads) {
    FrameJoiner joiner;
    auto whole = joiner.Feed(A);
    EXPECT_TRUE(whole.lastFrameWhole);
    EXPECT_FALSE(whole.notFrame);
    // Nothing is pending here and the bytes hold no start mark, so the read counts as no frame.
    auto other = joiner.Feed("\x01\x02\x03");
    EXPECT_TRUE(other.notFrame);
    EXPECT_TRUE(other.frames.empty());
    // The five bytes "#STA:" open a frame. The next read starts in its middle and still is not
    // reported as a non-frame.
    joiner.Feed(A.substr(0, 5));
    EXPECT_TRUE(joiner.Pending());
    auto rest = joiner.Feed(A.substr(5));
    ASSERT_EQ(rest.frames.size(), 1u);
    EXPECT_FALSE(rest.lastFrameWhole); // joined from pieces
    EXPECT_FALSE(rest.notFrame);       // it continued a frame
}

TEST(Joining, UnclosedFrameIsDroppedAtTheLimit) {
    FrameJoiner joiner(1000);
    // 16 + 900 = 916 bytes stay under 1000; the next 200 would make 1116, so the open frame is
    // dropped.
    auto first = joiner.Feed("#STA:000001,123;" + std::string(900, 'x'));
    EXPECT_FALSE(first.overflow);
    auto second = joiner.Feed(std::string(200, 'x'));
    EXPECT_TRUE(second.overflow);
    EXPECT_FALSE(joiner.Pending());
    // A frame of exactly the limit still passes.
    FrameJoiner exact(A.size());
    EXPECT_EQ(exact.Feed(A).frames.size(), 1u);
    // A has 23 bytes: a limit of 23 lets it through, 22 refuses it even though it arrives
    // complete.
    FrameJoiner tight(A.size() - 1);
    EXPECT_TRUE(tight.Feed(A).overflow);
}

TEST(Joining, AFloodWithoutEndNeverHoldsMoreThanTheBound) {
    FrameJoiner joiner(8192);
    // Five bytes and seven reads of 1024 make 7173; the eighth would make 8197 and pass the bound.
    joiner.Feed("#STA:");
    bool overflowed = false;
    for (int i = 0; i < 1000; ++i) {
        overflowed |= joiner.Feed(std::string(1024, 'z')).overflow;
        ASSERT_LE(joiner.PendingSize(), 8192u);
    }
    EXPECT_TRUE(overflowed);
    // An overflow must not block the joiner: the next complete frame is found again.
    EXPECT_EQ(joiner.Feed("#STA:ok;#").frames, std::vector<std::string>{"#STA:ok;#"});
}
