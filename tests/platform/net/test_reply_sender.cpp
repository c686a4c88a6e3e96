// Replies from threads of their own: every sender queued is answered once (a datagram without a
// byte is not), a queue that is full refuses a batch whole, and Stop sends what is still queued.
#include "platform/net/ReplySender.h"
#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace plat;

namespace {

// `count` loggers of their own socket each, and the receiver they send to.
class Senders {
public:
    explicit Senders(std::size_t count) : m_clients(count) {
        EXPECT_EQ(receiver.Bind("127.0.0.1", 0), NetStatus::Ok);
        for (auto& client : m_clients) {
            client = std::make_unique<UdpSocket>();
            EXPECT_EQ(client->Bind("127.0.0.1", 0), NetStatus::Ok);
            client->SetReceiveTimeout(50);
        }
    }
    // Each client sends `text`; the receiver takes them all into `batch`.
    void SendAll(const std::string& text, DatagramBatch& batch) {
        for (auto& client : m_clients)
            EXPECT_EQ(client->SendTo(text, "127.0.0.1", receiver.LocalPort()), NetStatus::Ok);
        std::size_t got = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (got < m_clients.size() && std::chrono::steady_clock::now() < end) {
            ASSERT_EQ(receiver.ReceiveBatch(batch, m_clients.size() - got), NetStatus::Ok);
            got += batch.Count();
            if (got < m_clients.size() && batch.Count() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(got, m_clients.size()) << "one batch is expected to hold them all";
    }
    // The answers each client got, waiting up to `ms` in all for those that have none yet.
    std::vector<std::string> Answers(int ms = 1000) {
        std::vector<std::string> answers;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (auto& client : m_clients) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            client->SetReceiveTimeout(static_cast<int>(std::max<long>(left.count(), 1)));
            std::string all, bytes, ip;
            uint16_t port = 0;
            while (client->ReceiveFrom(bytes, ip, port) == NetStatus::Ok) {
                all += bytes;
                client->SetReceiveTimeout(10); // a second answer would come right after the first
            }
            answers.push_back(all);
        }
        return answers;
    }
    UdpSocket receiver;

private:
    std::vector<std::unique_ptr<UdpSocket>> m_clients;
};

} // namespace

TEST(ReplySender, EverySenderOfABatchIsAnsweredOnce) {
    Senders senders(40);
    DatagramBatch batch(64);
    ReplySender replies(senders.receiver, "@888", 2, 1024);
    senders.SendAll("#STA:1;#", batch);
    ASSERT_TRUE(replies.Queue(batch));
    EXPECT_EQ(senders.Answers(), std::vector<std::string>(40, "@888"));
    EXPECT_EQ(replies.Sent(), 40u);

    // A datagram without a byte is not answered.
    Senders empty(3);
    ReplySender none(empty.receiver, "@888", 1, 1024);
    empty.SendAll("", batch);
    EXPECT_TRUE(none.Queue(batch));
    EXPECT_EQ(empty.Answers(200), std::vector<std::string>(3, ""));
}

TEST(ReplySender, AFullQueueRefusesTheBatchWhole) {
    Senders senders(10);
    DatagramBatch batch(64);
    ReplySender replies(senders.receiver, "@888", 2, 8);
    senders.SendAll("#STA:1;#", batch);
    EXPECT_FALSE(replies.Queue(batch)); // ten do not fit in eight
    EXPECT_EQ(senders.Answers(200), std::vector<std::string>(10, ""));
    EXPECT_EQ(replies.Sent(), 0u);

    Senders few(5);
    few.SendAll("#STA:2;#", batch);
    ASSERT_TRUE(replies.Queue(batch));
    EXPECT_EQ(few.Answers(), std::vector<std::string>(5, "@888"));
}

TEST(ReplySender, StopSendsWhatIsQueued) {
    Senders senders(30);
    DatagramBatch batch(64);
    {
        ReplySender replies(senders.receiver, "@888", 2, 1024);
        senders.SendAll("#STA:1;#", batch);
        ASSERT_TRUE(replies.Queue(batch));
        replies.Stop();
        EXPECT_EQ(replies.Sent(), 30u);
    }
    EXPECT_EQ(senders.Answers(), std::vector<std::string>(30, "@888"));
}
