// The event loop under its two users: tasks posted from many threads all run, each thread's in
// its order; Call waits for its task; after Stop nothing more is taken; a handler that ends
// itself in a round is kept until the round is over.
#include "platform/net/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plat;

TEST(EventLoop, PostedTasksAllRunInTheirOrderAndCallWaits) {
    EventLoop loop;
    ASSERT_TRUE(loop.IsOpen());
    std::thread runner([&] { loop.Run(); });
    constexpr int Threads = 8;
    constexpr int Tasks = 2000;
    std::map<int, std::vector<int>> seen; // loop thread only
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t)
        posters.emplace_back([&, t] {
            for (int k = 0; k < Tasks; ++k)
                EXPECT_TRUE(loop.Post([&seen, t, k] { seen[t].push_back(k); }));
        });
    for (auto& p : posters)
        p.join();
    std::size_t total = 0;
    EXPECT_TRUE(loop.Call([&] {
        for (const auto& [t, ks] : seen)
            total += ks.size();
    }));
    EXPECT_EQ(total, static_cast<std::size_t>(Threads * Tasks));
    for (const auto& [t, ks] : seen)
        for (int k = 0; k < Tasks; ++k)
            ASSERT_EQ(ks[static_cast<std::size_t>(k)], k);
    loop.Stop();
    runner.join();
    EXPECT_FALSE(loop.Post([] {}));
    EXPECT_FALSE(loop.Call([] { ADD_FAILURE() << "ran after Stop"; }));
}

namespace {
// Two descriptors that are both ready; the first handler to run ends both.
struct Ending : EventHandler {
    Ending(EventLoop& loop, std::map<int, std::shared_ptr<Ending>>& owners, int fd, int other)
        : loop(loop), owners(owners), fd(fd), other(other) {}
    void OnEvents(uint32_t) override {
        ++calls;
        for (int f : {fd, other}) {
            auto it = owners.find(f);
            if (it == owners.end())
                continue;
            loop.Forget(f);
            loop.Retire(it->second);
            owners.erase(it);
        }
        loop.Stop();
    }
    EventLoop& loop;
    std::map<int, std::shared_ptr<Ending>>& owners;
    int fd, other;
    int calls = 0;
};
} // namespace

TEST(EventLoop, AHandlerEndedInItsRoundIsKeptUntilTheRoundIsOver) {
    EventLoop loop;
    const int a = eventfd(1, EFD_CLOEXEC), b = eventfd(1, EFD_CLOEXEC);
    std::map<int, std::shared_ptr<Ending>> owners;
    owners[a] = std::make_shared<Ending>(loop, owners, a, b);
    owners[b] = std::make_shared<Ending>(loop, owners, b, a);
    std::weak_ptr<Ending> first = owners[a], second = owners[b];
    ASSERT_TRUE(loop.Watch(a, EPOLLIN, owners[a].get()));
    ASSERT_TRUE(loop.Watch(b, EPOLLIN, owners[b].get()));
    loop.Run(); // both are ready in the first round; the second's events come after its end
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    close(a);
    close(b);
}

// An idle loop with a ticker sleeps from tick to tick: the last part of a millisecond before a
// tick is waited for, not spun through with waits of no time.
TEST(EventLoop, AnIdleLoopWithATickerWakesForTheTicksOnly) {
    EventLoop loop;
    std::atomic<int> ticks{0};
    std::atomic<int> rounds{0};
    loop.SetTicker(5, [&] {
        if (++ticks == 40)
            loop.Stop();
    });
    loop.SetAfterRound([&] { ++rounds; });
    loop.Run();
    // A round for each tick, and a few besides (the stop's wake-up); a spin gives hundreds.
    EXPECT_LE(rounds.load(), 2 * ticks.load() + 5);
}
