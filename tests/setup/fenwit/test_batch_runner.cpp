// The command batch runner: routing by batch id and head id, the failure rule, the time-out and
// the command log, against the simulated logger on COM3.
#include "FenwitFixture.h"

#include "setup/common/CDeviceSensor.h"
#include "setup/fenwit/pages/CDeviceSetup.h"

#include <QProgressBar>

namespace {

// The helpers drive a batch in two ways. Some tests let the simulated logger answer. Others call
// Silence() first and feed replies through Answer(), which goes straight to the window's
// dispatcher, so the order and text of the replies are under the test's control.
class BatchRunner : public FenwitFixture {
protected:
    void SetUp() override {
        FenwitFixture::SetUp();
        StartWithPort();
    }

    // Starts a batch as a page does and waits until its first command waits for the reply.
    void Start(int batchId, const std::vector<BatchCommand>& commands) {
        // A failed ASSERT here leaves just this helper, not the calling test, which then goes on
        // with whatever batch state there is.
        ASSERT_TRUE(QueueBatch(&Window(), nullptr, batchId, "", commands));
        ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    }
    // Hands `reply` to the dispatcher as the logger's answer and waits for the next head.
    void Answer(const std::string& reply) {
        // Taken before the reply is dispatched, so that a head still waiting from before is not
        // mistaken for the next one: the wait also needs a newly received command.
        const std::size_t sent = m_logger.Received().size();
        Window().DispatchReply(reply);
        // The result is ignored on purpose of use: a reply that neither ends the batch nor causes
        // another send simply uses up the limit, and the test checks the state itself.
        ProcessUntil(
            [&] {
                return !g_Batch.Running() || (g_Batch.HeadWaiting() && m_logger.Received().size() > sent);
            },
            3000);
    }
    std::vector<int> Ids() {
        std::vector<int> ids;
        // The front entry is the head, the command now being worked on, so Ids().front() shows
        // whether a reply moved the batch on.
        for (const BatchCommand& c : g_Batch.Commands())
            ids.push_back(c.id);
        return ids;
    }
    void TimeOut() {
        // Calls the timer handler 60 times directly, matching the progress bar's maximum of 60, so
        // the time-out is reached without waiting in real time.
        for (int second = 0; second < 60; ++second)
            Window().OnTimer(IDT_BATCH_TIMEOUT);
    }
};

} // namespace

TEST_F(BatchRunner, TwoEnquiriesEndWithSuccessAndTheProgressHidden) {
    Start(BATCH_QUERY_SETUP, {{10002, "HKLNVE#CHEACK1#"}, {10003, "HKLNVE#CHEACK2#"}});
    // Start() returns while the first command awaits its reply, which is the moment when the
    // progress bar and its text can be checked.
    EXPECT_TRUE(Window().IsItemVisible(IDC_PROGRESS));
    EXPECT_EQ(Window().StatusText(), "Command Progress...");
    EXPECT_EQ(Window().ItemAs<QProgressBar>(IDC_PROGRESS)->maximum(), 60);
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Window().StatusText(), "Command Success");
    EXPECT_TRUE(Window().ResultShowsSuccess());
    EXPECT_FALSE(Window().IsItemVisible(IDC_PROGRESS));
    EXPECT_EQ(m_logger.Received(), (std::vector<std::string>{"HKLNVE#CHEACK1#", "HKLNVE#CHEACK2#"}));
    // The id comes from the first reply and the port from the second, so both replies reached the
    // setup page through the batch id.
    EXPECT_EQ(Pages().SetupPage()->GetItemText(IDC_SETUP_DEVICE_ID), "654321");
    EXPECT_EQ(Pages().SetupPage()->GetItemText(IDC_SETUP_SERVER_PORT), "6001");
}

TEST_F(BatchRunner, TheBatchFailsWhenAnyReplyFailed) {
    // The logger still records what it receives but does not reply, so each case is judged by its
    // own two replies alone.
    Silence();
    struct Case {
        std::vector<std::string> replies;
        const char* status;
    };
    // A failure sticks: in the first row the second reply succeeds, yet the batch still ends as
    // failed. An empty reply counts as a failure too.
    const Case cases[] = {{{"#STS:654321,Set fail!#", "#STS:654321,Set success!#"}, "Command Fail"},
                          {{"#STS:654321,Set success!#", "FAIL"}, "Command Fail"},
                          {{"Password is error!", "#STS:654321,Set success!#"}, "Command Fail"},
                          {{"", "#STS:654321,Set success!#"}, "Command Fail"},
                          {{"#STS:654321,Set success!#", "#STS:654321,Set success!#"}, "Command Success"}};
    for (const Case& c : cases) {
        Start(BATCH_SETUP_ROWS, {{11005, "QWBTRF#SA:1#"}, {11018, "QWBTRF#SMAR:001#"}});
        // A failed first reply does not stop the batch; Answer() waits for the second command to
        // go out before the second reply is handed over.
        for (const std::string& reply : c.replies)
            Answer(reply);
        ASSERT_TRUE(WaitBatchEnd());
        EXPECT_EQ(Window().StatusText(), c.status) << c.replies[0] << " / " << c.replies[1];
    }
}

TEST_F(BatchRunner, RepliesRouteByBatchAndHead) {
    Silence();
    // A query batch whose head its branch does not know: the reply is logged and judged, but
    // the head waits until the time-out.
    Start(BATCH_QUERY_ANALOG, {{10003, "HKLNVE#CHEACK2#"}, {10005, "HKLNVE#CHEACK4#"}});
    // Nothing more is sent and the batch goes on, so this call runs to the end of its wait limit.
    Answer("Command fail!");
    EXPECT_TRUE(g_Batch.HeadWaiting());
    EXPECT_NE(RecvLog().find("Command fail!"), std::string::npos);
    TimeOut();
    ASSERT_TRUE(WaitBatchEnd());
    // The time-out text wins over the failed reply that was judged earlier.
    EXPECT_EQ(Window().StatusText(), "Command Time Out");
    EXPECT_EQ(m_logger.Received().size(), 1u) << "the rest is not sent";

    // The module's echo of "+++" skips the "a"; "ERR" to the work mode asks once more.
    g_Batch.Fill(BATCH_MODULE, "WiFi Para", WifiReadCommands());
    // This batch is filled and started by hand instead of through QueueBatch, so the wait for its
    // first head has to be repeated here.
    Window().RunCommandBatch();
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    Answer("OK:1");
    Answer("+++");
    EXPECT_EQ(Ids().front(), 6014);
    // The refusal leaves 6014 at the front but sends it again. That extra send is what lets
    // Answer() return before its limit.
    Answer("AT+WMODE=STA\r\n+ERR=-1\r\n");
    EXPECT_EQ(Ids().front(), 6014) << "sent again";
    Answer("+ok");
    EXPECT_EQ(Ids().front(), 6016);
    // Five more replies empty the batch: 6016, now at the front, and the reads behind it.
    for (int read = 0; read < 5; ++read)
        Answer("+ok=value");
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Window().StatusText(), "Command Success") << "a refusal that its retry mended";
    const std::vector<std::string> sent = m_logger.Received();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "a"), 0);
    // Two sends: the first, which got the error, and the one repeat.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "AT+WMODE=STA\r\n"), 2);
}

TEST_F(BatchRunner, ALoggerThatStopsAnsweringMidBatchEndsItWithATimeOut) {
    Start(BATCH_SETUP_ROWS,
          {{11005, "QWBTRF#SA:1#"}, {11018, "QWBTRF#SMAR:002#"}, {11009, "QWBTRF#SD1:02,0,0#"}});
    // The first reply must have been dispatched before the logger goes silent, or the time-out
    // would hit the first command instead of the second.
    ASSERT_TRUE(ProcessUntil([&] { return Window().RepliesDispatched() >= 1; }));
    Silence();
    ASSERT_TRUE(ProcessUntil([&] { return m_logger.Received().size() >= 2 && g_Batch.HeadWaiting(); }));
    TimeOut();
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Window().StatusText(), "Command Time Out");
    EXPECT_FALSE(Window().ResultShowsSuccess());
    // Three commands were queued but two arrived: the time-out drops the third.
    EXPECT_EQ(m_logger.Received().size(), 2u);
    // The logger answers again: the next batch runs normally.
    m_logger.ClearFaults();
    // Start() requires QueueBatch to accept the batch, so this also shows that the time-out left
    // no batch marked as running.
    Start(BATCH_VERSION, {{10001, "HKLNVE#VAR#"}});
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Window().StatusText(), "Command Success");
    EXPECT_EQ(Pages().SetupPage()->GetItemText(IDC_SETUP_TIPS), "Firmware V3.12 Build 230510");
}

TEST_F(BatchRunner, AReplyOutsideAWaitIsDroppedUnlogged) {
    Start(BATCH_VERSION, {{10001, "HKLNVE#VAR#"}});
    ASSERT_TRUE(WaitBatchEnd());
    const std::string before = RecvLog();
    // A well-formed status reply, so it is dropped because no command is waiting and not because
    // of its content.
    Window().DispatchReply("#STA:654321,001;TM:261219120000;#");
    EXPECT_EQ(RecvLog(), before);
    EXPECT_EQ(Window().StatusText(), "Command Success");
}

TEST_F(BatchRunner, ABatchRunsOnlyThroughAPortThatOpens) {
    g_SelectedPort = "COM9";
    // Queueing succeeds even though the port does not open. The failure shows up as a prompt and
    // as a batch that is no longer running, so the return value alone does not mean that commands
    // were sent.
    ASSERT_TRUE(QueueBatch(&Window(), nullptr, BATCH_VERSION, "Version Query", {{10001, "HKLNVE#VAR#"}}));
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"USB Port Don't Open!"});
    EXPECT_FALSE(g_Batch.Running());
    EXPECT_FALSE(Window().IsItemVisible(IDC_PROGRESS));
}

TEST_F(BatchRunner, ThePagesAreRefusedWhileABatchRuns) {
    Silence();
    Start(BATCH_VERSION, {{10001, "HKLNVE#VAR#"}});
    Pages().SensorPage()->OnReadSerials();
    EXPECT_FALSE(QueueBatch(&Window(), nullptr, BATCH_STATUS, "Status Query", {{10012, "HKLNVE#STATUS#"}}));
    // Two refusals, one from the sensor page's own read and one from the direct call. The round
    // brackets build a vector of two equal texts.
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>(2, "Command Running...")));
    EXPECT_EQ(g_Batch.Id(), BATCH_VERSION) << "the running batch is left as it was";
    EXPECT_EQ(Ids(), std::vector<int>{10001});
}

TEST_F(BatchRunner, TheLogsShowNoPasswordsAndNoCodeAfterTheStationId) {
    m_logger.SetPasswords("111111", "222222");
    ASSERT_TRUE(Pages().SetupPage()->QueueCommand("QWBTRF#PS:333333,444444#", 11003));
    ASSERT_TRUE(WaitBatchEnd());
    // The first enquiry's reply can carry the passwords in its PS field, so reading after the
    // change tests the masking of the receive log as well.
    Start(BATCH_QUERY_SETUP, {{10002, "HKLNVE#CHEACK1#"}, {10003, "HKLNVE#CHEACK2#"}});
    ASSERT_TRUE(WaitBatchEnd());
    const std::string sent = SentLog();
    const std::string recv = RecvLog();
    EXPECT_EQ(sent.find("PS:"), std::string::npos) << "a password setting is never logged";
    EXPECT_EQ(sent.find("333333"), std::string::npos);
    // The line break directly before "#" is part of the search text, so a code left in front of
    // the command would make this fail.
    EXPECT_NE(sent.find("\r\n#CHEACK1#\r\n"), std::string::npos) << "logged without the access code";
    EXPECT_EQ(recv.find("333333"), std::string::npos) << recv;
    EXPECT_EQ(recv.find("444444"), std::string::npos);
    EXPECT_NE(recv.find("#STC1:654321;DC:"), std::string::npos) << "the code after the id is not shown";
    EXPECT_EQ(m_logger.SetupPassword(), "444444");
    EXPECT_EQ(g_CurrentDevice.setupPassword, "444444") << "the confirmed password is the device's now";
}

TEST_F(BatchRunner, AStationIdThatTheLoggerRefusedIsNotTaken) {
    g_CurrentDevice.deviceId = "654321";
    // The text is set without a loss of focus, so the edit's tidying does not replace it before
    // the button handler runs.
    Pages().SetupPage()->SetItemText(IDC_SETUP_DEVICE_ID, "12345X");
    Pages().SetupPage()->OnSetDeviceId();
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Window().StatusText(), "Command Fail");
    EXPECT_EQ(g_CurrentDevice.deviceId, "654321");
    Pages().SetupPage()->SetItemText(IDC_SETUP_DEVICE_ID, "777");
    Pages().SetupPage()->OnSetDeviceId();
    ASSERT_TRUE(WaitBatchEnd());
    // "777" is stored with six digits although no loss of focus was fired, and the program's copy
    // of the id agrees with the logger's.
    EXPECT_EQ(m_logger.StationId(), "000777");
    EXPECT_EQ(g_CurrentDevice.deviceId, "000777");
}
