// Rectangles whose edges come from hand-edited files: widths, heights and moves that an int
// cannot hold are held to its range, never wrapped.
#include "platform/gdi/Rect.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int Min = std::numeric_limits<int>::min();
constexpr int Max = std::numeric_limits<int>::max();

TEST(Rect, SpansPastTheIntRangeAreHeldToIt) {
    const struct {
        plat::Rect rect;
        int width, height;
    } cases[] = {
        {plat::Rect(10, 20, 110, 70), 100, 50},
        {plat::Rect(Min, Min, Max, Max), Max, Max},
        {plat::Rect(Max, Max, Min, Min), Min, Min},
        {plat::Rect(-5, 0, Max, 1), Max, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rect.Width(), c.width);
        EXPECT_EQ(c.rect.Height(), c.height);
        EXPECT_EQ(c.rect.ToQRect().width(), c.width);
    }
}

TEST(Rect, MovesAndGrowthStopAtTheIntRange) {
    plat::Rect r(Max - 10, Min + 10, Max - 5, Min + 20);
    r.Offset(100, -100);
    EXPECT_EQ(r, plat::Rect(Max, Min, Max, Min));
    plat::Rect g(Min + 1, 0, Max - 1, 10);
    g.Inflate(6, 6);
    EXPECT_EQ(g, plat::Rect(Min, -6, Max, 16));
}

} // namespace
