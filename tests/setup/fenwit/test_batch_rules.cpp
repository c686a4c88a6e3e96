// The rules of the command batches that need no window: failures, profiles, the batch's own
// bookkeeping.
#include "setup/common/CSetupCodes.h"
#include "setup/common/IdentityReply.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"

#include <gtest/gtest.h>

TEST(BatchRules, WhatCountsAsAFailedReply) {
    // Fail counts in each spelling listed, even with a space after it, while the password refusal
    // with a trailing space does not. An empty reply is a failure.
    const std::pair<const char*, bool> cases[] = {{"#STS:654321,Set success!#", false},
                                                  {"#STS:654321,Set fail!#", true},
                                                  {"FAIL", true},
                                                  {"Command Fail ", true},
                                                  {"Password is error!", true},
                                                  {"", true},
                                                  {"Password is error! ", false},
                                                  {"OK:0", false},
                                                  {"#STC1:654321,001;#", false}};
    for (const auto& [reply, failed] : cases)
        EXPECT_EQ(ReplyFailed(reply), failed) << '"' << reply << '"';
}

TEST(BatchRules, ProfilesAreRecognisedFromTheFourChannelCodes) {
    // The code after each of AD01: to AD04: decides. 01, 02, 04, 03 is profile 0; with 04, 05, 06
    // in front, a fourth code of 03 means profile 4 and 07 means profile 5. Codes must have
    // exactly two digits, so neither 1 nor 001 passes for 01.
    const std::pair<const char*, int> cases[] = {
        {"#STC3:654321,001;AD01:01,0,x;AD02:02,0,x;AD03:04,0,x;AD04:03,0,x;#", 0},
        {"#STC3:654321,001;AD01:04,0,x;AD02:05,0,x;AD03:06,0,x;AD04:03,0,x;#", 4},
        {"#STC3:654321,001;AD01:04,0,x;AD02:05,0,x;AD03:06,0,x;AD04:07,0,x;#", 5},
        {"#STC3:654321,001;AD01:01,0,x;AD02:02,0,x;AD03:04,0,x;AD04:09,0,x;#", ProfileInvalid},
        {"#STC3:654321,001;AD01:01,0,x;AD02:02,0,x;AD04:03,0,x;#", ProfileInvalid}, // no third channel
        {"#STC3:654321,001;AD01:1,0,x;AD02:02,0,x;AD03:04,0,x;AD04:03,0,x;#", ProfileInvalid},
        {"#STC3:654321,001;AD01:001,0;AD02:02,0,x;AD03:04,0,x;AD04:03,0,x;#", ProfileInvalid}};
    for (const auto& [reply, profile] : cases)
        EXPECT_EQ(RecogniseProfile(reply), profile) << reply;
}

TEST(BatchRules, AProfileIsWrittenAsFourChannelCommands) {
    const std::vector<BatchCommand> commands = ProfileChannelCommands(2);
    ASSERT_EQ(commands.size(), 4u);
    const char* codes[] = {"01", "04", "05", "03"};
    for (int n = 0; n < 4; ++n) {
        // The ids run from 12001 to 12004 in channel order.
        EXPECT_EQ(commands[n].id, 12001 + n);
        EXPECT_EQ(commands[n].text,
                  "QWBTRF#AD0" + std::to_string(n + 1) + ":" + codes[n] + ",0,20.00,0.000,0002,10.00,5.000#");
    }
    // -1 and 6 lie just outside the valid range of 0 to 5 and give no commands, so nothing can be
    // sent for them.
    EXPECT_TRUE(ProfileChannelCommands(-1).empty());
    EXPECT_TRUE(ProfileChannelCommands(6).empty());
    EXPECT_EQ(ProfileText(5), "Profile 6");
    // The negative values are states and not profiles: -2 is invalid, -1 is still being read, and
    // -3 has no text at all.
    EXPECT_EQ(ProfileText(-2), "Invalid Profile");
    EXPECT_EQ(ProfileText(-1), "Checking...");
    EXPECT_EQ(ProfileText(-3), "");
}

TEST(BatchRules, TheIdentityOfAGroupOneReply) {
    LoggerIdentity identity;
    ASSERT_TRUE(ReadIdentityReply("#STC1:654321,001;DC:0;TM:2401011200;PS:471302,520617;#", identity));
    EXPECT_TRUE(identity.whole);
    EXPECT_EQ(identity.deviceId, "654321");
    EXPECT_EQ(identity.enquiryPassword, "471302");
    EXPECT_EQ(identity.setupPassword, "520617");
    // The model code is kept as the character after DC:, so it is compared with '0' and not with
    // the number 0.
    EXPECT_EQ(identity.modelCode, '0');
    // Only a group one reply carries the identity; one from another group is refused outright.
    EXPECT_FALSE(ReadIdentityReply("#STC3:654321,001;#", identity));
    // Torn or malformed: read, but not whole.
    for (const char* reply :
         {"#STC1:65;#", "#STC1:654321,001;DC:0;PS:471302520617;#", "#STC1:654321,001;DC:0;PS:471302,52;#",
          "#STC1:6543210,001;PS:471302,520617;#", "#STC1:654321,001;DC:0;#"}) {
        // The return value says only that this was a group one reply, so a caller must also look
        // at whole. The same identity is reused from the good reply above, which means each read
        // has to reset whole. The cases are a short id, passwords without a comma, a short
        // password, a seven-digit id and no passwords.
        ASSERT_TRUE(ReadIdentityReply(reply, identity)) << reply;
        EXPECT_FALSE(identity.whole) << reply;
    }
}

TEST(BatchRules, ABatchIsFilledOnlyWhileNoneRunsAndItsResultIsItsWorstReply) {
    CommandBatch batch;
    // Fill alone makes the batch count as running, which closes the gap before Begin in which a
    // second batch could replace the commands.
    ASSERT_TRUE(batch.Fill(40000, "", {{10016, "HKLNVE#CHEACK0#"}}));
    EXPECT_TRUE(batch.Running()) << "filled and on its way to the runner";
    EXPECT_FALSE(batch.Fill(30010, "Dlg1 Query", {{10002, "x"}}));
    // The refused Fill has left the first batch's command untouched.
    EXPECT_EQ(batch.Commands(), (std::vector<BatchCommand>{{10016, "HKLNVE#CHEACK0#"}}));
    ASSERT_TRUE(batch.Begin());
    EXPECT_FALSE(batch.Begin()) << "one start for one fill";
    batch.MarkHeadSent();
    EXPECT_TRUE(batch.HeadWaiting());
    batch.NoteReply(true);
    batch.NoteReply(false); // a later success does not hide the failure
    EXPECT_EQ(batch.Result(), BATCH_FAIL);
    // A timeout outranks the failure noted before it.
    batch.NoteTimeOut();
    EXPECT_EQ(batch.Result(), BATCH_TIME_OUT);
    batch.EndHeadWait();
    EXPECT_FALSE(batch.HeadWaiting());
    batch.PopHead();
    EXPECT_TRUE(batch.Empty());
    // An empty queue does not end the batch; Finish does, and only then is the next Fill accepted.
    batch.Finish();
    EXPECT_FALSE(batch.Running());
    ASSERT_TRUE(batch.Fill(10001, "Version Query", {{10001, "HKLNVE#VAR#"}}));
    ASSERT_TRUE(batch.Begin());
    EXPECT_EQ(batch.Result(), BATCH_SUCCESS) << "a new batch starts clean";
}

TEST(BatchRules, TheQueueOfTheRunningBatchIsEditedAroundItsHead) {
    CommandBatch batch;
    ASSERT_TRUE(batch.Fill(30040, "WiFi Para", WifiReadCommands()));
    ASSERT_TRUE(batch.Begin());
    // The head is the command now being answered, so edits go behind it. After the first pop the
    // head is the +++ command, id 6011, and removing the one after it brings 6014 up to second
    // place.
    batch.PopHead();         // "#TOWIF#" answered
    batch.RemoveAfterHead(); // "+++" echoed: the "a" goes
    std::vector<BatchCommand> left = batch.Commands();
    // Guards the indexing below, which would be undefined on a shorter queue.
    ASSERT_GE(left.size(), 2u);
    EXPECT_EQ(left[0].id, 6011);
    EXPECT_EQ(left[1].id, 6014);
    batch.PopHead();
    batch.InsertAfterHead({6014, "AT+WMODE=STA\r\n"});
    left = batch.Commands();
    EXPECT_EQ(left[0].id, 6014);
    // The inserted command shares the id 6014 with the head it follows and moves 6016 to third
    // place.
    EXPECT_EQ(left[1].id, 6014);
    EXPECT_EQ(left[2].id, 6016);
    // Unlike Fill, Continue is meant for a batch already running and adds its commands at the end
    // of the queue.
    batch.Continue(30040, "WiFi Para", {{1, "x"}});
    EXPECT_EQ(batch.Commands().back().id, 1);
    batch.Finish();
}
