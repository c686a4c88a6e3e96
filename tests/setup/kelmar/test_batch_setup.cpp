// The "Batch Setup" tab against the simulated logger: a list exported as plain commands, imported, shown and
// asked about, and run row by row; one run at a time; a logger that stops answering ends the run at its row.
#include "DevicePagesFixture.h"

#include "setup/common/CBatchList.h"
#include "setup/kelmar/pages/CDeviceBatchSetup.h"

namespace {

// Runs a list of stored commands against a simulated logger through the batch page and checks both
// ends: the status text of the rows and the exact commands the logger received. SetUp opens the
// device pages, seeds the map of last commands and empties the logger's record, so a test starts
// from a known four-row list. A test may then set faults on the logger, fires the run button and
// pumps events until the page is no longer running. The fixture's prompts answer file and yes/no
// questions from queues, which must be filled before the button is fired.
class Batch : public DevicePagesFixture {
protected:
    void SetUp() override {
        DevicePagesFixture::SetUp();
        OpenDevicePages();
        // These three texts supply rows 1 to 3 of the list. Row 0, the station ID command 11002,
        // is not put in here, yet the tests count on finding it there.
        g_LastCommandMap.Set(11003, "QWBTRF#PS:471302,520617#");
        g_LastCommandMap.Set(11005, "QWBTRF#SA:3#");
        g_LastCommandMap.Set(11018, "QWBTRF#SMAR:042#");
        // Opening the pages has already sent enquiries. They are dropped here because the tests
        // compare the received commands, or their number, exactly.
        m_logger.ClearReceived();
    }
    void TearDown() override {
        // A run still going would use the page while the base class takes it down, so it gets up
        // to 5 s to end first. Without device pages there is no Page() to ask.
        if (Window().DevicePages())
            ProcessUntil([&] { return !Page().Running(); }, 5000);
        DevicePagesFixture::TearDown();
    }

    CDeviceBatchSetup& Page() { return *Pages().BatchPage(); }
    CBatchList* List() { return Page().List(); }
    std::string Column(int row, int column) { return List()->GetItemText(row, column); }
    // Gives false when the run is still going after the limit, so callers wrap it in ASSERT_TRUE
    // and do not judge half-finished statuses.
    bool WaitRunEnd(int ms = 30000) {
        return ProcessUntil([&] { return !Page().Running(); }, ms);
    }
    // Index n of the result is row n, so one comparison checks both the texts and their order.
    std::vector<std::string> Statuses() {
        std::vector<std::string> all;
        for (int row = 0; row < List()->GetItemCount(); ++row)
            all.push_back(Page().Status(row));
        return all;
    }
};

} // namespace

TEST_F(Batch, AnExportedListComesBackIsShownAndRunsOnlyWhenConfirmed) {
    Click(Pages(), IDC_PAGES_BATCH);
    ASSERT_EQ(List()->GetItemCount(), 4);
    EXPECT_EQ(Column(0, CBatchList::ColId), "11002");
    EXPECT_EQ(Column(0, CBatchList::ColCommand), "520617#ST:123456#") << "the logger's own password";
    EXPECT_EQ(Column(0, CBatchList::ColParameters), "123456");
    EXPECT_EQ(Column(1, CBatchList::ColParameters), "******   ,   ******") << "passwords are masked";
    EXPECT_EQ(Column(2, CBatchList::ColObject), "Data Logging Interval");
    EXPECT_EQ(Column(2, CBatchList::ColParameters), "30 Minute");

    const std::string path = Folder() + "/machines";
    // The answer is queued before the button is fired, and has no extension, so that the check
    // below can see ".cfg" being added.
    m_prompts.fileAnswers.push_back(path);
    Page().Fire(IDC_BATCH_EXPORT);
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(path + ".cfg", bytes)) << "\".cfg\" is added";
    // Plain command texts, so that another installation can read the file.
    EXPECT_NE(bytes.find("Command=\"520617#ST:123456#\" COM=\"11002\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Command=\"QWBTRF#PS:471302,520617#\" COM=\"11003\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("Command=\"QWBTRF#SA:3#\" COM=\"11005\""), std::string::npos) << bytes;
    // rfind from position 0 can match at the very start only, so a result of 0 means the file
    // begins with this declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);

    // Another run of the tool: the list comes from the file alone.
    Page().Fire(IDC_BATCH_CLEAR);
    EXPECT_EQ(List()->GetItemCount(), 0);
    // With the remembered commands gone too, the rows that come back cannot have been rebuilt from
    // memory.
    g_LastCommandMap.Clear();
    m_prompts.fileAnswers.push_back(path + ".cfg");
    Page().Fire(IDC_BATCH_IMPORT);
    ASSERT_EQ(List()->GetItemCount(), 4);
    EXPECT_EQ(Column(1, CBatchList::ColCommand), "QWBTRF#PS:471302,520617#");
    EXPECT_EQ(Column(1, CBatchList::ColParameters), "******   ,   ******");

    // Commands from a file are shown and asked about before they go; "No" sends nothing.
    m_prompts.Clear();
    m_prompts.boxAnswers.push_back(plat::IDNO);
    Page().Fire(IDC_BATCH_RUN);
    // Gives a run started in spite of "No" time to reach the logger; an immediate check for an
    // empty record would prove little.
    ProcessFor(300);
    ASSERT_EQ(m_prompts.Boxes().size(), 1u);
    const plat::ScriptedPrompts::Box asked = m_prompts.Boxes()[0];
    // Only the yes/no bits are compared, so the box may carry other style bits, such as an icon.
    EXPECT_EQ(asked.style & plat::MB_YESNO, plat::MB_YESNO);
    EXPECT_NE(asked.text.find("machines.cfg"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("logger 123456"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("Data Logging Interval: 30 Minute"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("******   ,   ******"), std::string::npos) << asked.text;
    // This number stands both in front of row 0's command and among row 1's parameters, so one
    // search covers both places.
    EXPECT_EQ(asked.text.find("520617"), std::string::npos) << "no password in the question";
    EXPECT_TRUE(m_logger.Received().empty());
    EXPECT_FALSE(Page().Running());

    m_prompts.Clear();
    m_prompts.boxAnswers.push_back(plat::IDYES);
    // With this box ticked the station ID goes up by one at each run: the stored 123456 is sent as
    // 123457 here, and as 123458 by the second run below.
    Page().SetChecked(IDC_BATCH_AUTO_ID, true);
    Page().Fire(IDC_BATCH_RUN);
    EXPECT_TRUE(Page().Running());
    // The button is disabled now, so the handlers below are called directly to reach their own
    // refusal.
    EXPECT_FALSE(Page().IsItemEnabled(IDC_BATCH_RUN));
    // A second run, or emptying the queue under the first, is refused while it goes.
    Page().OnBnClickedBatchSetup();
    Page().OnBnClickedBufferClear();
    EXPECT_EQ(List()->GetItemCount(), 4);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(Statuses(), std::vector<std::string>(4, "Command Success"));
    // Four commands, not eight: the refused second run added nothing, and the rows went out in
    // list order.
    EXPECT_EQ(m_logger.Received(), (std::vector<std::string>{"520617#ST:123457#", "QWBTRF#PS:471302,520617#",
                                                             "QWBTRF#SA:3#", "QWBTRF#SMAR:042#"}));
    EXPECT_EQ(m_logger.StationId(), "123457");
    EXPECT_EQ(m_logger.Setting("SA"), "3");
    EXPECT_EQ(Window().GetItemText(IDC_MAIN_DEVICE_ID), "123457") << "the new ID reaches the book";
    // The first text is compared with itself, as the question was examined above. What counts is
    // that exactly two refusals follow it, one for each handler called.
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{m_prompts.Texts().front(), "Command Running...",
                                                           "Command Running..."}));
    EXPECT_TRUE(Page().IsItemEnabled(IDC_BATCH_RUN));

    // The confirmed list runs again without asking.
    m_prompts.Clear();
    m_logger.ClearReceived();
    Page().Fire(IDC_BATCH_RUN);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_TRUE(m_prompts.Texts().empty());
    EXPECT_EQ(m_logger.Received().front(), "520617#ST:123458#");
}

TEST_F(Batch, ALoggerThatStopsAnsweringEndsTheRunAtItsRow) {
    Click(Pages(), IDC_PAGES_BATCH);
    ASSERT_EQ(List()->GetItemCount(), 4);
    // The logger answers two commands and then falls silent, so rows 0 and 1 succeed and row 2 is
    // the one left waiting.
    m_logger.SetFaults({.silent = true, .after = 2});
    Page().Fire(IDC_BATCH_RUN);
    ASSERT_TRUE(ProcessUntil([&] { return Page().Status(2) == "Command Sending"; }));
    ProcessFor(300);
    EXPECT_TRUE(Page().Running()) << "the row waits for its answer";
    // The ticks, not the 300 ms of real time above, bring the waiting row to its time-out.
    Tick(91);
    ASSERT_TRUE(WaitRunEnd(5000));
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Command Success", "Command Success", "Command Time Out",
                                                    "Not Sent"}));
    EXPECT_EQ(m_logger.Received().size(), 3u) << "the rows after it are not sent";
    EXPECT_TRUE(Page().IsItemEnabled(IDC_BATCH_RUN));

    // Once the logger answers again the next run goes through.
    m_logger.ClearFaults();
    m_logger.ClearReceived();
    Page().Fire(IDC_BATCH_RUN);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(Statuses(), std::vector<std::string>(4, "Command Success"));
    EXPECT_EQ(m_logger.Received().size(), 4u);
}

TEST_F(Batch, ARowUntickedDuringTheRunIsSkipped) {
    Click(Pages(), IDC_PAGES_BATCH);
    // The slow reply holds row 0 in "Command Sending" long enough for row 2 to be unticked before
    // its turn.
    m_logger.SetFaults({.replyDelayMs = 400});
    Page().Fire(IDC_BATCH_RUN);
    ASSERT_TRUE(ProcessUntil([&] { return Page().Status(0) == "Command Sending"; }));
    // The tick is looked at when the row's turn comes, not once at the start. A skipped row keeps
    // "Ready", whereas rows cut off by an ended run read "Not Sent".
    Page().SetTicked(2, false);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(Statuses(),
              (std::vector<std::string>{"Command Success", "Command Success", "Ready", "Command Success"}));
    EXPECT_EQ(m_logger.Received().size(), 3u);
    EXPECT_EQ(m_logger.Received().back(), "QWBTRF#SMAR:042#");
}

TEST_F(Batch, ARowIsJudgedOnlyByItsWholeReply) {
    Click(Pages(), IDC_PAGES_BATCH);
    ASSERT_EQ(List()->GetItemCount(), 4);
    // Every answer in two pieces, the second well after a read round would have ended.
    m_logger.SetFaults({.splitPieces = 2, .splitGapMs = 700});
    Page().Fire(IDC_BATCH_RUN);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(Statuses(), std::vector<std::string>(4, "Command Success"));
    // One command for each row: a half-received answer made no row send again.
    EXPECT_EQ(m_logger.Received().size(), 4u);

    // A reply that comes after its row timed out is no row's answer.
    m_logger.SetFaults({.silent = true, .after = 1});
    m_logger.ClearReceived();
    Page().Fire(IDC_BATCH_RUN);
    ASSERT_TRUE(ProcessUntil([&] { return Page().Status(1) == "Command Sending"; }));
    Tick(91);
    ASSERT_TRUE(WaitRunEnd(5000));
    // Handed in after the run has ended. Were it credited to the row that timed out, row 1 would
    // turn to "Command Success".
    Window().DispatchReply(3, "Set success!");
    EXPECT_EQ(Statuses(),
              (std::vector<std::string>{"Command Success", "Command Time Out", "Not Sent", "Not Sent"}));
}

TEST_F(Batch, ARowTheLoggerRefusesSaysFailAtOnceAndTheRunGoesOn) {
    Click(Pages(), IDC_PAGES_BATCH);
    ASSERT_EQ(List()->GetItemCount(), 4);
    // "#SA:" picks out row 2 alone, since row 3's "#SMAR:" does not contain it. The replacement
    // serves for one answer.
    m_logger.ReplaceNextAnswer("#SA:", "Set fail");
    Page().Fire(IDC_BATCH_RUN);
    ASSERT_TRUE(WaitRunEnd(10000)) << "a refusal is a whole reply: no wait for more of it";
    EXPECT_EQ(Statuses(),
              (std::vector<std::string>{"Command Success", "Command Success", "Fail", "Command Success"}));
    // Unlike a time-out, a refusal does not end the run: row 3's command still goes out. The ID
    // stays 123456 because the automatic ID is not ticked here.
    EXPECT_EQ(m_logger.Received(), (std::vector<std::string>{"520617#ST:123456#", "QWBTRF#PS:471302,520617#",
                                                             "QWBTRF#SA:3#", "QWBTRF#SMAR:042#"}));
}

TEST_F(Batch, StopEndsTheRunAtOnceAndItsLateReplyIsDropped) {
    Click(Pages(), IDC_PAGES_BATCH);
    ASSERT_EQ(List()->GetItemCount(), 4);
    m_logger.SetFaults({.silent = true, .after = 1});
    Page().Fire(IDC_BATCH_RUN);
    ASSERT_TRUE(ProcessUntil([&] { return Page().Status(1) == "Command Sending"; }));
    // The row is stuck once its command has reached the logger, which does not answer it.
    ASSERT_TRUE(ProcessUntil([&] { return m_logger.Received().size() == 2; }));
    // Stop is a button of the main window, not of the batch page, and must still reach the run.
    Window().Fire(IDC_STOP);
    ASSERT_TRUE(WaitRunEnd(10000)) << "no 300 s count-down";
    EXPECT_EQ(Statuses(),
              (std::vector<std::string>{"Command Success", "Command Stop", "Not Sent", "Not Sent"}));
    EXPECT_EQ(Window().ResultLine(), "Command Stop");
    EXPECT_FALSE(Window().IsItemVisible(IDC_STOP));
    EXPECT_TRUE(Page().IsItemEnabled(IDC_BATCH_RUN));
    Window().DispatchReply(3, "Set success!");
    EXPECT_EQ(Page().Status(1), "Command Stop") << "the late reply is not credited";
    // Still the two commands from before the stop, so neither ending the run nor the late reply
    // set off row 2.
    EXPECT_EQ(m_logger.Received().size(), 2u);

    // The next run starts clean.
    m_logger.ClearFaults();
    m_logger.ClearReceived();
    Page().Fire(IDC_BATCH_RUN);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(Statuses(), std::vector<std::string>(4, "Command Success"));
}
