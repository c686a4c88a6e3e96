// The move-and-resize tracker: handles, hit tests and tracking through AdjustRect.
#include "platform/gdi/RectTracker.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(RectTracker, HitTestsHandlesAndMiddle) {
    RectTracker t(Rect(10, 10, 110, 60), RectTracker::resizeInside | RectTracker::solidLine);
    struct Case {
        QPoint p;
        int hit;
    };
    // The handles lie inside the rectangle, and its right and bottom edges are exclusive: (108,
    // 58) is still the corner handle, while (110, 60) hits nothing.
    for (const Case& c : {Case{{11, 11}, RectTracker::hitTopLeft}, Case{{108, 11}, RectTracker::hitTopRight},
                          Case{{108, 58}, RectTracker::hitBottomRight},
                          Case{{11, 58}, RectTracker::hitBottomLeft}, Case{{60, 11}, RectTracker::hitTop},
                          Case{{108, 35}, RectTracker::hitRight}, Case{{60, 58}, RectTracker::hitBottom},
                          Case{{11, 35}, RectTracker::hitLeft}, Case{{40, 30}, RectTracker::hitMiddle},
                          Case{{5, 5}, RectTracker::hitNothing}, Case{{110, 60}, RectTracker::hitNothing}})
        EXPECT_EQ(t.HitTest(c.p), c.hit) << c.p.x() << "," << c.p.y();
}

TEST(RectTracker, TrackingMovesAndResizes) {
    RectTracker t(Rect(10, 10, 110, 60), RectTracker::resizeInside);
    ASSERT_EQ(t.BeginTrack({40, 30}), RectTracker::hitMiddle);
    // The pointer went from (40, 30) to (45, 20), so both corners shift by (+5, -10).
    EXPECT_TRUE(t.TrackTo({45, 20}));
    EXPECT_EQ(t.m_rect, Rect(15, 0, 115, 50));
    t.EndTrack();
    // The grab point is 2 pixels inside the corner (115, 50). That distance is kept: the pointer
    // at (123, 58) puts the corner at (125, 60).
    ASSERT_EQ(t.BeginTrack({113, 48}), RectTracker::hitBottomRight);
    t.TrackTo({123, 58});
    EXPECT_EQ(t.m_rect, Rect(15, 0, 125, 60));
    // The same point again changes nothing, which TrackTo reports as false.
    EXPECT_FALSE(t.TrackTo({123, 58}));
    t.EndTrack();
    EXPECT_FALSE(t.TrackTo({0, 0}));
}
