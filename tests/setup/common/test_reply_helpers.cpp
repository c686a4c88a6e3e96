/*
 * Covers the text handling around logger replies and the log that shows the traffic. Fields are
 * cut out of a reply by key, station codes are shortened for logs, and a row's reply is judged
 * complete or not. Pieces of a serial reply gather in the caller's string, which a call extends or
 * empties, and CDataLog holds its entries and headings, so the steps of those tests build on each
 * other.
 */
#include "setup/common/CDataLog.h"
#include "setup/common/ReplyHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
struct FieldCase {
    const char* text;
    const char* key;
    int start;
    const char* value;
    int keyPos;
};

class ReplyField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ReplyField, ValueUpToTheNextSemicolon) {
    const FieldCase& c = GetParam();
    // 99 is none of the expected positions, so a call that leaves pos unwritten fails the check.
    int pos = 99;
    EXPECT_EQ(GetReplyField(c.text, c.key, c.start, &pos), c.value);
    // The position is that of the key and is reported even when no semicolon ends the value: DC:1
    // gives an empty value at 0, while an absent key gives -1.
    EXPECT_EQ(pos, c.keyPos);
}

INSTANTIATE_TEST_SUITE_P(Table, ReplyField,
                         ::testing::Values(FieldCase{"#STC1:123456,001;DC:1;", "DC:", 0, "1", 17},
                                           FieldCase{"#STC1:123456,001;DC:1;", ":", 0, "123456,001", 5},
                                           FieldCase{"#STC1:123456,001;DC:1;", "SA:", 0, "", -1},
                                           FieldCase{"A:1;A:2;", "A:", 1, "2", 4},
                                           FieldCase{"DC:1", "DC:", 0, "", 0},   // no ";" follows
                                           FieldCase{"DC:1;", "DC:", 5, "", -1}, // start outside
                                           FieldCase{"DC:1;", "DC:", -1, "", -1}));

TEST(StationFields, CodeAfterTheIdIsCutInLogs) {
    EXPECT_EQ(ShortenStationFields("#STC1:123456,001;DC:1;#"), "#STC1:123456;DC:1;#");
    EXPECT_EQ(ShortenStationFields("#STD:123456,001;TM:1;#STD:123456,001;TM:2;#"),
              "#STD:123456;TM:1;#STD:123456;TM:2;#");
    EXPECT_EQ(ShortenStationFields("#STS:123456,Set success!#"), "#STS:123456,Set success!#"); // no ";"
    EXPECT_EQ(ShortenStationFields("Set fail!"), "Set fail!");
}

// A reply grows round by round up to the bound; the round that would pass it drops the reply.
TEST(ReplyPieces, AReplyPastTheBoundIsDroppedWhole) {
    std::string reply;
    EXPECT_TRUE(AppendReplyPiece(reply, "#STA:"));
    // 5 bytes plus MaxSerialReplyBytes - 6 leaves room for exactly one more, which shows that a
    // reply of the full bound is still allowed.
    EXPECT_TRUE(AppendReplyPiece(reply, std::string(MaxSerialReplyBytes - 6, 'x')));
    EXPECT_TRUE(AppendReplyPiece(reply, "#"));
    EXPECT_EQ(reply.size(), MaxSerialReplyBytes);
    EXPECT_FALSE(AppendReplyPiece(reply, "y"));
    EXPECT_TRUE(reply.empty());
    EXPECT_FALSE(AppendReplyPiece(reply, std::string(MaxSerialReplyBytes + 1, 'z')));
    EXPECT_TRUE(reply.empty());
    EXPECT_TRUE(AppendReplyPiece(reply, "OK:0"));
    EXPECT_EQ(reply, "OK:0");
}

TEST(ReplyPieces, ARowsReplyIsWholeAtItsEndMarkOrAsARefusal) {
    // A closing ! or # completes a reply, but Set fail is complete without its mark, and an empty
    // reply is not waited on.
    const struct {
        const char* reply;
        bool awaitsMore;
    } cases[] = {
        {"Set success!", false}, {"Set succ", true},   {"#STC5:123456;#", false},
        {"Set fail", false},     {"Set fail!", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AwaitsRestOfRowReply(c.reply), c.awaitsMore) << c.reply;
}

TEST(DataLog, NewestEntryFirstWithItsStamp) {
    // The expected stamps are in UTC, so the zone is fixed first; tzset makes the C library take
    // up the new TZ.
    setenv("TZ", "UTC", 1);
    tzset();
    CDataLog log;
    const std::time_t first = 1736121598; // 01/05/25 23:59:58
    log.PrependEntry(IDC_SEND_LOG, "#STATUS#", first);
    // Three seconds later is past midnight, so the date in the stamp must change too.
    log.PrependEntry(IDC_SEND_LOG, "#TM:2501011200#", first + 3);
    const std::string dashes(86, '-');
    EXPECT_EQ(log.LogText(IDC_SEND_LOG), "->[01/06/25 00:00:01]" + dashes +
                                             "\r\n#TM:2501011200#\r\n\r\n ->[01/05/25 23:59:58]" + dashes +
                                             "\r\n#STATUS#\r\n\r\n ");
    EXPECT_TRUE(log.LogText(IDC_RECV_LOG).empty());
    // The clock is set before the window is shown, because the headings carry its date, unpadded
    // unlike the stamps.
    log.SetClock([] { return std::time_t(1736121598); });
    log.OnShowWindow();
    EXPECT_EQ(log.GetItemText(IDC_RECV_HEADING),
              "->[1 / 5 / 2025]" + std::string(17, '-') + "Recv Data logs" + std::string(81, '-'));
    EXPECT_EQ(log.GetItemText(IDC_SEND_HEADING),
              "->[1 / 5 / 2025]" + std::string(17, '-') + "Send Command logs" + std::string(75, '-'));
    log.ClearLogs();
    EXPECT_TRUE(log.LogText(IDC_SEND_LOG).empty());
    EXPECT_EQ(log.GetItemText(IDC_SEND_HEADING).substr(0, 16), "->[1 / 5 / 2025]"); // headings stay
}
} // namespace
