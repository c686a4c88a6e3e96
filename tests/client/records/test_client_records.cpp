// The client records, the guarded globals and the data-centre analog-name look-up.
#include "client/records/ClientGlobals.h"
#include "shared/protocol/tagdatastruct.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Checks the starting contents and copying of the client records, works the lock-guarded globals
// from several threads, and looks up analog names through the device list and the type table. The
// globals belong to the whole process, so what one test leaves behind is seen by the next. The
// threaded tests stop by counting what they took, and the look-up fixture fills both tables before
// a test and empties them after it.
TEST(ClientRecords, StartFromDefinedValues) {
    tagdatastruct record;
    EXPECT_EQ(record.m_spare, 0);
    for (const auto& a : record.m_A)
        EXPECT_TRUE(a.empty());
    DeviceEntry entry;
    EXPECT_EQ(entry.m_answered, 0);
    for (int v : entry.m_channelBlock1)
        EXPECT_EQ(v, 0);
    RelayCommand command;
    EXPECT_EQ(command.m_status, RelayCommand::Wait);
    EXPECT_EQ(command.m_spare1 + command.m_spare2 + command.m_spare3 + command.m_spare4 + command.m_spare5,
              0);
    RecvMsgStruct recv;
    for (const auto& slot : recv.m_analog)
        EXPECT_EQ(slot.m_present, 0);
    DeviceTypeDef type;
    for (int i = 0; i < DeviceTypeDef::ChannelCount; ++i)
        EXPECT_EQ(type.m_enable[i] | type.m_modify[i], 0);
}

TEST(ClientRecords, CopyCarriesEveryField) {
    tagdatastruct a;
    a.m_header = "STA";
    a.m_clientCode = "ABC-DEF-GHI-JKL";
    a.m_deviceId = "000123";
    a.m_deviceName = "n";
    a.m_deviceType = "t";
    a.m_voltage = "v";
    a.m_arrivalTime = "at";
    a.m_uploadTime = "12:00:00";
    a.m_uploadDate = "01-01-2024";
    a.m_spare = 42;
    // A distinct text in one slot of each array keeps the comparisons below from passing on two
    // default-filled arrays.
    a.m_A[28] = "a";
    a.m_P[16] = "p";
    a.m_K[28] = "k";
    a.m_O[8] = "o";
    a.m_AC[2] = "ac";
    tagdatastruct copy(a);
    // Built empty first so that the next line runs the assignment operator; an initialiser here
    // would run the copy constructor again.
    tagdatastruct assigned;
    assigned = a;
    for (const tagdatastruct* r : {&copy, &assigned}) {
        EXPECT_EQ(r->m_header + r->m_clientCode + r->m_deviceId + r->m_deviceName + r->m_deviceType +
                      r->m_voltage + r->m_arrivalTime + r->m_uploadTime + r->m_uploadDate,
                  "STAABC-DEF-GHI-JKL000123ntvat12:00:0001-01-2024");
        EXPECT_EQ(r->m_spare, 42);
        EXPECT_EQ(r->m_A, a.m_A);
        EXPECT_EQ(r->m_P, a.m_P);
        EXPECT_EQ(r->m_K, a.m_K);
        EXPECT_EQ(r->m_O, a.m_O);
        EXPECT_EQ(r->m_AC, a.m_AC);
    }
}

TEST(GuardedGlobals, RelayMapTakesInsertsAndRemovalsFromTwoThreads) {
    // The UI thread inserts while the sender takes the first entry and removes it by key; an
    // entry inserted meanwhile for another logger must stay.
    constexpr int Count = 2000;
    // The keys run from 100000 to 101999 without a repeat. A repeated key would make emplace
    // insert nothing, and the loop below would wait forever for its 2000th entry.
    std::thread inserter([] {
        for (int i = 0; i < Count; ++i) {
            RelayCommand c;
            c.m_deviceId = std::to_string(100000 + i);
            RelayCommandMap.Lock()->emplace(c.m_deviceId, c);
        }
    });
    int sent = 0;
    while (sent < Count) {
        std::string key;
        {
            // One lock covers both the empty check and the read of the first key. The key is
            // copied out for use after the scope ends, and leaving by continue releases the lock
            // too, so the inserter can get in.
            auto map = RelayCommandMap.Lock();
            if (map->empty())
                continue;
            key = map->begin()->first;
        }
        RelayCommandMap.Lock()->erase(key);
        ++sent;
    }
    inserter.join();
    EXPECT_TRUE(RelayCommandMap.Lock()->empty());
}

TEST(GuardedGlobals, AlarmMailTakenOldestFirstOnce) {
    AlarmMailQueue.Lock()->clear();
    constexpr int Count = 1000;
    std::thread producer([] {
        for (int i = 0; i < Count; ++i)
            AlarmMailQueue.Lock()->push_back(std::to_string(i));
    });
    // Two consumers, as the configuration page and the setup page both drain the queue.
    std::vector<std::string> takenA, takenB;
    std::atomic<int> total{0};
    auto consume = [&total](std::vector<std::string>& taken) {
        // An empty queue is not the end, since the producer may be behind; the shared count tells
        // both consumers when all 1000 texts are taken.
        while (total.load() < Count) {
            std::string text;
            if (TakeAlarmMail(text)) {
                taken.push_back(text);
                ++total;
            } else {
                std::this_thread::yield();
            }
        }
    };
    std::thread a([&] { consume(takenA); });
    std::thread b([&] { consume(takenB); });
    producer.join();
    a.join();
    b.join();
    EXPECT_EQ(takenA.size() + takenB.size(), static_cast<std::size_t>(Count));
    // Each text was taken by exactly one consumer, each in queue order.
    std::vector<bool> seen(Count);
    for (const auto* taken : {&takenA, &takenB}) {
        int last = -1;
        for (const std::string& t : *taken) {
            int n = std::stoi(t);
            // Gaps are allowed because the other consumer may take the texts between: 0, 2, 3 here
            // and 1, 4 there both pass.
            EXPECT_GT(n, last);
            last = n;
            EXPECT_FALSE(seen[n]);
            seen[n] = true;
        }
    }
}

// Nothing sets the flags first, so this holds only while no earlier test in the same process
// leaves one changed.
TEST(GuardedGlobals, FlagsStartAsTheLinkExpects) {
    EXPECT_TRUE(g_LinkStopped.load());
    EXPECT_TRUE(g_RelaySenderIdle.load());
    EXPECT_TRUE(HistoryDownloadIdle.load());
    EXPECT_FALSE(LiveFramesBlocked.load());
    EXPECT_FALSE(g_LiveCheckRunning.load());
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    EXPECT_FALSE(g_ActiveLinkRunning.load());
}

class CentreAnalogNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_NetDeviceList = {{"", "blank", "T1"},
                           {"000123", "first", "T1"},
                           {"000123", "second", "T2"},
                           {"000777", "untyped", "none"}};
        DeviceTypeDef t1;
        t1.m_typeName = "T1";
        // Channels 0 to 28 all get a name and are enabled here, so an empty answer for A15 or A28
        // comes from the look-up's own limit, not from the data.
        for (int n = 0; n < 29; ++n) {
            t1.m_enable[n] = 1;
            t1.m_names[n] = "t1-" + std::to_string(n);
        }
        t1.m_enable[4] = 0;
        DeviceTypeDef t2 = t1;
        t2.m_typeName = "T2";
        g_DeviceTypes = {{"T1", t1}, {"T2", t2}};
    }
    void TearDown() override {
        g_NetDeviceList.clear();
        g_DeviceTypes.clear();
    }
};

TEST_F(CentreAnalogNameTest, Lookups) {
    EXPECT_EQ(GetCentreAnalogName("000123", "A00"), "t1-0");
    EXPECT_EQ(GetCentreAnalogName("000123", "A14"), "t1-14");
    EXPECT_EQ(GetCentreAnalogName("000123", "A15"), ""); // only A00..A14 are named
    EXPECT_EQ(GetCentreAnalogName("000123", "A28"), "");
    EXPECT_EQ(GetCentreAnalogName("000123", "A04"), ""); // disabled although named
    // Channel 3 is enabled and named, so the tag is refused for its form: the channel number needs
    // two digits.
    EXPECT_EQ(GetCentreAnalogName("000123", "A3"), "");
    EXPECT_EQ(GetCentreAnalogName("000123", "P01"), "");
    EXPECT_EQ(GetCentreAnalogName("000777", "A01"), ""); // type unknown
    EXPECT_EQ(GetCentreAnalogName("", "A01"), "");       // an empty ID never matches
    EXPECT_EQ(GetCentreAnalogName("000999", "A01"), "");
}

// Runs outside the fixture, so it relies on TearDown having emptied both tables.
TEST(CentreAnalogName, EmptyTables) {
    EXPECT_EQ(GetCentreAnalogName("000123", "A01"), "");
}

} // namespace
