/*
 * Exercises the faults that a simulated Kelmar logger can be told to show on its serial line:
 * late, split, garbled, silent and refused answers. A test sets the faults on the logger object,
 * then sends commands as a client on the path that Start returned. Faults are set before the
 * command they are to hit, and a count is used up by the answers that follow. The last test stops
 * and restarts a logger while an answer is still pending.
 */
#include "SerialTestClient.h"

#include "tools/loggersim/KelmarSerialLogger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using loggersim::KelmarSerialLogger;

namespace {

class SerialFaults : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = m_logger.Start();
        // A fatal failure here keeps the test body from running, so no test meets a null m_client.
        ASSERT_FALSE(path.empty());
        m_client = std::make_unique<SerialTestClient>(path);
    }

    KelmarSerialLogger m_logger;
    std::unique_ptr<SerialTestClient> m_client;
};

// The setup tool reads in rounds: a reply that is not there within its first round is a
// reply that has not come (yet).
constexpr int kRoundMs = 200;

TEST_F(SerialFaults, SlowAnswerMissesTheFirstRoundThenArrivesWhole) {
    KelmarSerialLogger::Faults f;
    f.replyDelayMs = 1500;
    m_logger.SetFaults(f);
    m_client->Write("#TORTU#");
    EXPECT_EQ(m_client->Read(50, kRoundMs), "");
    EXPECT_EQ(m_client->Read(), "OK:0");
}

TEST_F(SerialFaults, SplitAnswerArrivesInPiecesThatJoinUp) {
    KelmarSerialLogger::Faults f;
    f.splitPieces = 3;
    f.splitGapMs = 400;
    m_logger.SetFaults(f);
    const std::string whole = m_logger.GroupAnswer(2);
    m_client->Write("HKLNVE#CHEACK2#");
    // The 200 ms passed here is shorter than the 400 ms gap between pieces, so this read should
    // end before the second piece is due.
    const std::string first = m_client->Read(kRoundMs);
    ASSERT_FALSE(first.empty());
    EXPECT_LT(first.size(), whole.size()) << "the first round holds only a piece";
    std::string rest;
    for (int i = 0; i < 4 && first.size() + rest.size() < whole.size(); ++i)
        rest += m_client->Read(kRoundMs);
    EXPECT_EQ(first + rest, whole);
}

TEST_F(SerialFaults, GarbageReplacesTheAnswerForAsManyAnswersAsAsked) {
    KelmarSerialLogger::Faults f;
    f.garbage = true;
    // The length is given because the text starts with a zero byte; built from the bare literal,
    // the string would be empty.
    f.garbageBytes = std::string("\x00\xff#ST\x7f", 6);
    f.count = 2;
    m_logger.SetFaults(f);
    EXPECT_EQ(m_client->Ask("#TORTU#"), f.garbageBytes);
    EXPECT_EQ(m_client->Ask("HKLNVE#CHEACK1#"), f.garbageBytes);
    EXPECT_EQ(m_client->Ask("#TORTU#"), "OK:0") << "the fault ran out";
}

TEST_F(SerialFaults, SilentLoggerTakesCommandsAndAnswersNothing) {
    KelmarSerialLogger::Faults f;
    f.silent = true;
    m_logger.SetFaults(f);
    m_client->Write("QWBTRF#SA:4#");
    // With no answer to wait for, this is what shows that the command has arrived;
    // Received().back() needs at least one entry.
    ASSERT_TRUE(m_logger.WaitForReceived(1, std::chrono::seconds(5)));
    EXPECT_EQ(m_client->Read(50, 3 * kRoundMs), "");
    EXPECT_EQ(m_logger.Received().back(), "QWBTRF#SA:4#");
    EXPECT_EQ(m_logger.Setting("SA"), "4") << "the command itself still took effect";
    m_logger.ClearFaults();
    EXPECT_EQ(m_client->Ask("#TORTU#"), "OK:0");
}

TEST_F(SerialFaults, RejectedCredentialsRefuseEvenTheAccessCodes) {
    m_logger.SetRejectAllCredentials(true);
    EXPECT_EQ(m_client->Ask("HKLNVE#CHEACK1#"), "Password is error!");
    EXPECT_EQ(m_client->Ask("QWBTRF#ST:000777#"), "Password is error!");
    EXPECT_EQ(m_logger.StationId(), "123456");
    EXPECT_EQ(m_client->Ask("#TORTU#"), "OK:0") << "link words carry no credential";
    m_logger.SetRejectAllCredentials(false);
    EXPECT_EQ(m_client->Ask("HKLNVE#CHEACK1#").rfind("#STC1:", 0), 0u);
}

TEST_F(SerialFaults, FaultsApplyToTheModuleToo) {
    // Switched before the fault is set, as the answer to the link word would otherwise use up the
    // count of 1 meant for "+++".
    m_client->Ask("#TOWIF#");
    KelmarSerialLogger::Faults f;
    f.silent = true;
    f.count = 1;
    m_logger.SetFaults(f);
    m_client->Write("+++");
    EXPECT_EQ(m_client->Read(50, 3 * kRoundMs), "");
    EXPECT_EQ(m_client->Ask("a"), "+ok") << "the module went on as if its answer had been heard";
}

TEST(SerialLoggerLife, StopWhileAnAnswerWaitsAndRestart) {
    KelmarSerialLogger logger;
    const std::string first = logger.Start();
    ASSERT_FALSE(first.empty());
    {
        SerialTestClient client(first);
        KelmarSerialLogger::Faults f;
        f.replyDelayMs = 60000;
        logger.SetFaults(f);
        client.Write("#TORTU#");
        // Makes sure the command was taken, so that its answer is still pending when Stop is
        // called.
        ASSERT_TRUE(logger.WaitForReceived(1, std::chrono::seconds(5)));
    }
    logger.Stop(); // does not wait out the slow answer
    EXPECT_FALSE(logger.Running());
    EXPECT_EQ(logger.SlavePath(), "");
    logger.ClearFaults();
    const std::string second = logger.Start();
    ASSERT_FALSE(second.empty());
    SerialTestClient client(second);
    EXPECT_EQ(client.Ask("#TORTU#"), "OK:0");
}

} // namespace
