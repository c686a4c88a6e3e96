// The passive link's frame batches: what the loop keeps is what the window takes, each frame
// once and in order; their memory never passes the room of the fixed number of batches, however
// long the window stalls; a batch waits while the window has one waiting; and a loop and a
// window on two threads lose and repeat nothing.
#include "client/link/FrameBatches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frames of one length, so that a batch's room holds a known number of them.
std::string Frame(int n) {
    char value[16];
    std::snprintf(value, sizeof value, "%05d", n);
    return "#STA:AAA001,001;A01:" + std::string(value) + ";#";
}

// Every frame of every batch waiting, oldest batch first.
std::vector<std::string> TakeAll(FrameBatches& batches) {
    std::vector<std::string> frames;
    while (batches.TakeOldest([&](std::string_view frame) { frames.emplace_back(frame); }) != 0) {
    }
    return frames;
}

} // namespace

TEST(FrameBatches, TheWindowTakesWhatWasKeptOnceAndInOrder) {
    FrameBatches batches(3, 256);
    std::vector<std::string> kept, taken;
    bool tell = false;
    ASSERT_TRUE(batches.Open());
    for (int n = 0; n < 40; ++n) {
        const std::string frame = Frame(n);
        if (batches.Room() < frame.size() + 1) {
            batches.HandOver(true, tell);
            // The window takes one batch now and then, as it gets to it.
            if (n % 3 == 0)
                batches.TakeOldest([&](std::string_view f) { taken.emplace_back(f); });
            ASSERT_TRUE(batches.Open()) << n;
        }
        ASSERT_TRUE(batches.Keep(frame));
        kept.push_back(frame);
    }
    batches.HandOver(true, tell);
    for (const std::string& frame : TakeAll(batches))
        taken.push_back(frame);
    EXPECT_EQ(taken, kept);
    EXPECT_EQ(batches.Unparsed(), 0u);
    EXPECT_FALSE(batches.Waiting());
}

TEST(FrameBatches, AFrameEndsAtItsFirstZeroByteAndAnEmptyOneIsNotKept) {
    FrameBatches batches(2, 256);
    ASSERT_TRUE(batches.Open());
    EXPECT_TRUE(batches.Keep(std::string_view("#STA:1;#\0tail", 13)));
    EXPECT_TRUE(batches.Keep(std::string_view("\0#STA:2;#", 9)));
    EXPECT_TRUE(batches.Keep(""));
    EXPECT_TRUE(batches.Keep("#STA:3;#"));
    EXPECT_EQ(batches.Filling(), 2u);
    bool tell = false;
    batches.HandOver(true, tell);
    EXPECT_EQ(TakeAll(batches), (std::vector<std::string>{"#STA:1;#", "#STA:3;#"}));
}

// A window that takes nothing: the loop fills every batch, then can keep nothing more (and so
// answers nothing more) until the window gives one back; the memory stays at the batches' room.
TEST(FrameBatches, AStalledWindowBoundsWhatIsKept) {
    constexpr std::size_t Batches = 3, Room = 200;
    FrameBatches batches(Batches, Room);
    EXPECT_EQ(batches.HeldBytes(), 0u); // made when first needed
    bool tell = false;
    std::size_t kept = 0;
    for (int n = 0; n < 1000; ++n) {
        const std::string frame = Frame(n);
        if (batches.Room() < frame.size() + 1) {
            batches.HandOver(true, tell);
            if (!batches.Open())
                break;
        }
        ASSERT_TRUE(batches.Keep(frame));
        ++kept;
        ASSERT_LE(batches.HeldBytes(), batches.MostBytes());
    }
    EXPECT_EQ(batches.MostBytes(), Batches * Room);
    EXPECT_EQ(batches.HeldBytes(), batches.MostBytes());
    EXPECT_EQ(kept, Batches * (Room / (Frame(0).size() + 1)));
    EXPECT_EQ(batches.Unparsed(), kept);
    EXPECT_EQ(batches.Room(), 0u);
    EXPECT_FALSE(batches.Keep(Frame(1000)));
    EXPECT_EQ(batches.Unparsed(), kept);

    // One batch given back is room for one batch more, and no more memory.
    ASSERT_NE(batches.TakeOldest([](std::string_view) {}), 0u);
    EXPECT_TRUE(batches.Open());
    EXPECT_TRUE(batches.Keep(Frame(1000)));
    EXPECT_EQ(batches.HeldBytes(), batches.MostBytes());
}

// While the window has a batch waiting, the one being filled goes on filling (unless it is
// full), and the window is told once until it has taken what waits.
TEST(FrameBatches, ABatchWaitsForTheWindowToTakeTheOneBefore) {
    FrameBatches batches(4, 1024);
    bool tell = false;
    ASSERT_TRUE(batches.Open());
    batches.Keep(Frame(0));
    EXPECT_EQ(batches.HandOver(false, tell), 1u);
    EXPECT_TRUE(tell);

    ASSERT_TRUE(batches.Open());
    batches.Keep(Frame(1));
    tell = false;
    EXPECT_EQ(batches.HandOver(false, tell), 0u); // the window has not taken the first yet
    batches.Keep(Frame(2));
    EXPECT_EQ(batches.Filling(), 2u);
    EXPECT_EQ(batches.HandOver(true, tell), 2u); // full: it goes all the same
    EXPECT_FALSE(tell);                          // told already

    EXPECT_EQ(batches.TakeOldest([](std::string_view) {}), 1u);
    EXPECT_EQ(batches.TakeOldest([](std::string_view) {}), 2u);
    EXPECT_EQ(batches.TakeOldest([](std::string_view) {}), 0u);
    ASSERT_TRUE(batches.Open());
    batches.Keep(Frame(3));
    EXPECT_EQ(batches.HandOver(false, tell), 3u);
    EXPECT_TRUE(tell);                           // the window emptied the queue: told again
    EXPECT_EQ(batches.HandOver(true, tell), 0u); // nothing is being filled
}

// The loop and the window on threads of their own, the window slower than the loop now and
// then: every frame is taken once, in order, and the batches are never more than their room.
TEST(FrameBatches, ALoopAndAWindowOnTwoThreadsLoseAndRepeatNothing) {
    constexpr int Frames = 20000;
    FrameBatches batches(3, 512);
    std::atomic<bool> done{false};
    std::vector<std::string> taken;
    std::thread window([&] {
        for (int turn = 0;; ++turn) {
            const bool last = done.load();
            while (batches.TakeOldest([&](std::string_view frame) { taken.emplace_back(frame); }) != 0) {
                if (turn % 7 == 0)
                    std::this_thread::yield();
            }
            if (last)
                return;
            std::this_thread::yield();
        }
    });
    bool tell = false;
    for (int n = 0; n < Frames;) {
        const std::string frame = Frame(n);
        if (batches.Room() < frame.size() + 1) {
            batches.HandOver(true, tell);
            if (!batches.Open()) {
                std::this_thread::yield(); // all with the window
                continue;
            }
        }
        ASSERT_TRUE(batches.Keep(frame));
        ++n;
        if (n % 10 == 0)
            batches.HandOver(false, tell);
        ASSERT_LE(batches.HeldBytes(), batches.MostBytes());
    }
    batches.HandOver(true, tell);
    done = true;
    window.join();
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(Frames));
    for (int n = 0; n < Frames; ++n)
        ASSERT_EQ(taken[static_cast<std::size_t>(n)], Frame(n));
}
