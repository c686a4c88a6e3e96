// Record download and batch setup against the simulated logger.
#include "../common/DownloadDialogCheck.h"
#include "PagesFixture.h"

#include "setup/common/CDevProgress.h"
#include "setup/common/CListCtrl.h"
#include "setup/common/RecordDownloadFile.h"
#include "setup/fenwit/pages/CDeviceBatchSetup.h"
#include "setup/fenwit/pages/CDeviceDataRecord.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

// Gives the simulated logger twenty records of yesterday and drives the record page and the batch
// page against it. Both pages send through the one runner g_Batch, so a test queues work by a
// click, waits until page and runner are idle, and then checks list, file, messages and the
// commands received. Where the timing matters, the logger is silenced and the test hands the
// answers in itself.
class Records : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        Enter();
        TickQuery();
        g_CurrentDevice.deviceId = "654321";
        // Yesterday lies in the past at any hour the test runs. The page refuses a query for a
        // time still to come, so records of today could fail in the morning.
        const QDate yesterday = QDate::currentDate().addDays(-1);
        // Year, month and day in two digits each, then 10:00. For 5 March 2024 this is
        // "2403051000".
        m_first = yesterday.toString(QStringLiteral("yyMMdd")).toStdString() + "1000";
        // Set before the records are added. At 300 s apart, the twenty records run from 10:00 to
        // 11:35.
        m_logger.SetSetting("SA", "1"); // every 300 s
        m_logger.AddRecords(m_first, 20);
        Page().ItemAs<QDateEdit>(IDC_RECORD_DATE)->setDate(yesterday);
        Page().ItemAs<QDateEdit>(IDC_RECORD_START)->setDate(yesterday);
        Page().ItemAs<QDateEdit>(IDC_RECORD_END)->setDate(yesterday);
    }
    CDeviceDataRecord& Page() { return *Pages().RecordPage(); }
    CDeviceBatchSetup& BatchPage() { return *Pages().BatchPage(); }
    // The count list is filled first so that there is an entry to choose from; hour, minute and
    // count are then set as the person would.
    void ChooseQuery(const char* hour, const char* minute, const char* count) {
        Page().FillCountList();
        Page().SetItemText(IDC_RECORD_HOUR, hour);
        Page().SetItemText(IDC_RECORD_MINUTE, minute);
        Page().SetItemText(IDC_RECORD_COUNT, count);
    }
    // The page's own run and the shared runner are both checked, because either can still be busy
    // when the other has finished.
    bool WaitRunEnd(int ms = 60000) {
        return ProcessUntil([&] { return !Page().Downloading() && !g_Batch.Running(); }, ms);
    }
    std::vector<std::string> FileLines(const std::string& path) {
        std::string bytes;
        plat::ReadFile(path, bytes);
        std::vector<std::string> lines;
        // Splits at "\r\n" and adds no empty line after the last one. For "a\r\nb\r\n" the
        // position goes 0, 3, 6 and stops at the size. When the last line has no end, find gives
        // npos, substr takes the rest and the loop ends.
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = bytes.find("\r\n", at);
            lines.push_back(bytes.substr(at, end - at));
            at = end == std::string::npos ? bytes.size() : end + 2;
        }
        return lines;
    }
    // Time of the first record to the minute, as yyMMddHHmm. The frames made by hand use it as
    // their TM field.
    std::string m_first;
};

} // namespace

TEST_F(Records, AQueryFetchesOneRecordAtATimeIntoTheList) {
    ChooseQuery("10", "05", "05");
    m_logger.ClearReceived();
    Click(Page(), IDC_RECORD_QUERY);
    ASSERT_TRUE(WaitRunEnd());
    const std::vector<std::string> sent = m_logger.Received();
    // Five records take five commands, each asking for a single record.
    ASSERT_EQ(sent.size(), 5u);
    const std::string day = m_first.substr(0, 6);
    // Behind the day come hour, minute and a count of one: "1005" and "01". The fifth is four
    // steps of five minutes later, so "1025" and "01".
    EXPECT_EQ(sent[0], "HKLNVE#REDEEM" + day + "100501#");
    EXPECT_EQ(sent[4], "HKLNVE#REDEEM" + day + "102501#") << "five minutes apart";
    CListCtrl* list = Page().List();
    ASSERT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->GetHeaderItemCount(), 15);
    EXPECT_EQ(list->GetItemText(0, 0), "01");
    EXPECT_EQ(list->GetItemText(0, 1), "STD");
    EXPECT_EQ(list->GetItemText(0, 2), "654321");
    // The list shows month, day and year, so the day "240305" becomes "03-05-24".
    EXPECT_EQ(list->GetItemText(0, 3), day.substr(2, 2) + "-" + day.substr(4, 2) + "-" + day.substr(0, 2));
    EXPECT_EQ(list->GetItemText(0, 4), "10:05:00");
    EXPECT_NE(list->GetItemText(0, 5), "null");
    EXPECT_TRUE(m_prompts.Texts().empty()) << "a query ends silently";

    // No hour is chosen, which gives the first of the two messages below.
    ChooseQuery("", "05", "05");
    Click(Page(), IDC_RECORD_QUERY);
    // Tomorrow is later than now at any hour, so 10:05 is refused whatever the time of the run.
    Page().ItemAs<QDateEdit>(IDC_RECORD_DATE)->setDate(QDate::currentDate().addDays(1));
    ChooseQuery("10", "05", "05");
    Click(Page(), IDC_RECORD_QUERY);
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"Please Select Value !",
                                                           "Query time should be less than current time."}));
}

TEST_F(Records, ARangeGoesToTheFileOnceARecordAndEndsCompleted) {
    const std::string path = Folder() + "/records.txt";
    // The old content has no line end, so any rest of it behind the new records would show up as
    // an additional line in the count of 20.
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string(3000, 'x'))); // an older file is replaced
    // The answer is put in before the click, because the file dialog opens during the click and
    // takes the next one waiting.
    m_prompts.fileAnswers.push_back(path);
    Click(Page(), IDC_RECORD_RETRIEVE);
    // The click returns while the download still runs, so the dialog can be seen here. It is gone
    // once the run has ended.
    EXPECT_TRUE(Page().Progress()->isVisible());
    ASSERT_TRUE(WaitRunEnd(90000));
    const std::vector<std::string> lines = FileLines(path);
    ASSERT_EQ(lines.size(), 20u);
    // rfind with position 0 tests whether the line starts with this text. Lines are numbered from
    // 1, so lines[19] starts with "20:".
    EXPECT_EQ(lines[0].rfind("1:#STD:654321,001;TM:" + m_first + ";T:1;", 0), 0u) << lines[0];
    EXPECT_EQ(lines[19].rfind("20:#STD:", 0), 0u);
    EXPECT_EQ(Page().GetItemText(IDC_RECORD_PATH), path);
    EXPECT_FALSE(Page().Progress()->isVisible());
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Download completed"});
    // Lines are collected under a separate part name during the run. Once the file has its chosen
    // name, nothing may be left under the other.
    EXPECT_FALSE(plat::FileExists(RecordDownloadFile::PartPath(path)));
}

TEST_F(Records, ARangeWithoutRecordsSaysSoAndLeavesAnOlderFileAlone) {
    struct Case {
        int daysBack;       // the range's one day
        const char* status; // what the main window's status line shows after it
    };
    // Today the logger has no record at all ("No record!"); three days back its next record lies
    // after the range.
    for (const Case& c : {Case{0, "Command Fail"}, Case{3, "Command Success"}}) {
        // Both cases share one window, so messages and received commands of the first must not be
        // counted in the second.
        m_prompts.Clear();
        m_logger.ClearReceived();
        for (int id : {IDC_RECORD_START, IDC_RECORD_END})
            Page().ItemAs<QDateEdit>(id)->setDate(QDate::currentDate().addDays(-c.daysBack));
        const std::string path = Folder() + "/kept.txt";
        ASSERT_TRUE(plat::WriteFileAtomic(path, "1:an older download\r\n"));
        m_prompts.fileAnswers.push_back(path);
        Click(Page(), IDC_RECORD_RETRIEVE);
        ASSERT_TRUE(WaitRunEnd()) << c.daysBack;
        // One answer is enough to know that the range holds nothing, and no further command may
        // follow.
        EXPECT_EQ(m_logger.Received().size(), 1u) << c.daysBack;
        std::string bytes;
        ASSERT_TRUE(plat::ReadFile(path, bytes)) << "the file the person agreed to replace is still there";
        EXPECT_EQ(bytes, "1:an older download\r\n");
        EXPECT_FALSE(plat::FileExists(RecordDownloadFile::PartPath(path)));
        ASSERT_EQ(m_prompts.Texts().size(), 1u) << c.daysBack;
        EXPECT_NE(m_prompts.Texts()[0].find("No records were received"), std::string::npos)
            << m_prompts.Texts()[0];
        // The status line judges the last command, not the download. "No record!" counts as a
        // failed command, while a record after the range is a proper answer, although it is not
        // written.
        EXPECT_EQ(Window().StatusText(), c.status) << c.daysBack;
        EXPECT_FALSE(Page().Progress()->isVisible());
    }
}

TEST_F(Records, TheDownloadDialogTakesAClickAndEscapeUnderTheModalMainWindow) {
    // While the main window is modal it blocks input to windows outside it, so the progress dialog
    // has to remain reachable for mouse and keyboard.
    RunAsModalMainWindow(Window());
    // The logger gives no answers from here on. The test passes them to DispatchReply itself and
    // can so place the cancel exactly between command and answer.
    Silence();
    const std::string frame =
        "#STD:654321,001;TM:" + m_first + ";T:1;D:1;A01:1;A02:2;A03:3;A04:4;K01:0000;O01:00;#";
    for (const bool byClick : {true, false}) {
        m_prompts.Clear();
        m_logger.ClearReceived();
        const std::string path = Folder() + (byClick ? "/click.txt" : "/escape.txt");
        m_prompts.fileAnswers.push_back(path);
        Click(Page(), IDC_RECORD_RETRIEVE);
        // Waits until a command has gone out and its answer is due. Before that, a reply passed in
        // would find nothing waiting for it.
        ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
        // Checked before cancelling, since the dialog is hidden afterwards.
        ExpectCancelReachable(*Page().Progress());
        if (byClick)
            ClickCancelAtCentre(*Page().Progress());
        else
            PressKey(*Page().Progress(), Qt::Key_Escape);
        EXPECT_FALSE(Page().Progress()->isVisible()) << byClick;
        // The run ends at the thread's next wake: once the answer in flight is handled.
        Window().DispatchReply(frame);
        ASSERT_TRUE(WaitRunEnd()) << byClick;
        // The answer came after the cancel but is still kept: it was already asked for.
        EXPECT_EQ(FileLines(path).size(), 1u);
        EXPECT_EQ(m_logger.Received().size(), 1u) << "nothing more is asked";
        EXPECT_EQ(m_prompts.Texts(),
                  std::vector<std::string>{"Download cancelled: 1 line was kept in " + path + "."});
    }
    // Closing it by its title bar cancels too: a hidden dialog would leave no way to stop the run.
    m_logger.ClearReceived();
    m_prompts.fileAnswers.push_back(Folder() + "/closed.txt");
    Click(Page(), IDC_RECORD_RETRIEVE);
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    // Hides the dialog as the title bar does. The one command counted below shows that the run did
    // not go on unseen.
    Page().Progress()->close();
    Window().DispatchReply(frame);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(m_logger.Received().size(), 1u);
}

TEST_F(Records, RepeatsCancelsAndSilenceEndTheRunAsWhatTheyAre) {
    const std::string path = Folder() + "/again.txt";
    Silence();
    m_prompts.fileAnswers.push_back(path);
    Click(Page(), IDC_RECORD_RETRIEVE);
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    const std::string frame =
        "#STD:654321,001;TM:" + m_first + ";T:1;D:1;A01:1;A02:2;A03:3;A04:4;K01:0000;O01:00;#";
    Window().DispatchReply(frame);
    // The first answer has been handled and the command for the next record is out. Only then can
    // the repeated frame count as its answer.
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    Window().DispatchReply(frame); // the same record again
    // A record that is not newer ends the run. Otherwise a logger repeating itself would keep the
    // download going without end.
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(FileLines(path).size(), 1u) << "no record is written twice";
    EXPECT_EQ(m_prompts.Texts(),
              std::vector<std::string>{"The logger sent no newer record: the download stopped."});

    // Cancel: the answer in flight is still written, "Download completed" is not shown.
    m_prompts.Clear();
    m_prompts.fileAnswers.push_back(path);
    Click(Page(), IDC_RECORD_RETRIEVE);
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    Click(*Page().Progress(), IDC_PROGRESS_CANCEL);
    EXPECT_FALSE(Page().Progress()->isVisible());
    // The answer reaches a run that is already cancelled. It is written, and the single line
    // replaces the file left by the part before.
    Window().DispatchReply(frame);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(FileLines(path).size(), 1u);
    EXPECT_EQ(m_prompts.Texts(),
              std::vector<std::string>{"Download cancelled: 1 line was kept in " + path + "."});

    // Cancelled before any record came: nothing written, and said so.
    m_prompts.Clear();
    m_prompts.fileAnswers.push_back(path);
    Click(Page(), IDC_RECORD_RETRIEVE);
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    Click(*Page().Progress(), IDC_PROGRESS_CANCEL);
    // This time the awaited answer brings no record, so there is nothing to put in place of the
    // older file.
    Window().DispatchReply("No record!");
    ASSERT_TRUE(WaitRunEnd());
    // This line is from the cancelled run before.
    EXPECT_EQ(FileLines(path).size(), 1u) << "the older file stays";
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Download cancelled: no record had come, " + path +
                                                          " was not written."});
    m_prompts.Clear();

    // No answer at all: the runner's time-out ends the run.
    m_prompts.fileAnswers.push_back(path);
    Click(Page(), IDC_RECORD_RETRIEVE);
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    // Calls the time-out timer's handler sixty times instead of waiting for a minute to pass.
    for (int second = 0; second < 60; ++second)
        Window().OnTimer(IDT_BATCH_TIMEOUT);
    ASSERT_TRUE(WaitRunEnd(5000));
    EXPECT_EQ(Window().StatusText(), "Command Time Out");
    // A time-out is told by the status line alone, without a message box.
    EXPECT_TRUE(m_prompts.Texts().empty());
    EXPECT_FALSE(Page().Progress()->isVisible());

    // "#STA" in an answer ends a query at once, without a row.
    ChooseQuery("10", "00", "05");
    Click(Page(), IDC_RECORD_QUERY);
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    // A status frame is no record, so the query must neither show it as one nor ask for the
    // remaining four.
    Window().DispatchReply("#STA:654321,001;TM:261219120000;#");
    ASSERT_TRUE(WaitRunEnd(5000));
    EXPECT_EQ(Page().List()->GetItemCount(), 0);
}

TEST_F(Records, ACancelledDownloadSaysHowManyLinesWereKeptAndLeavesNoPartFile) {
    // The logger stops answering after three records; Cancel, and the runner's time-out ends the
    // answer awaited.
    m_logger.SetFaults({.silent = true, .after = 3});
    m_logger.ClearReceived();
    const std::string path = Folder() + "/stalled.txt";
    m_prompts.fileAnswers.push_back(path);
    Click(Page(), IDC_RECORD_RETRIEVE);
    // Four commands received means three answered and one waiting, so exactly three lines have
    // been collected when Cancel is clicked.
    ASSERT_TRUE(ProcessUntil([&] { return m_logger.Received().size() == 4 && g_Batch.HeadWaiting(); }));
    Click(*Page().Progress(), IDC_PROGRESS_CANCEL);
    // Cancel does not cut off the answer awaited. As none will come, the run can only end by the
    // time-out.
    for (int second = 0; second < 60; ++second)
        Window().OnTimer(IDT_BATCH_TIMEOUT);
    ASSERT_TRUE(WaitRunEnd(5000));
    EXPECT_EQ(FileLines(path).size(), 3u);
    EXPECT_FALSE(plat::FileExists(RecordDownloadFile::PartPath(path)));
    // The message follows the number: "3 lines were" here, "1 line was" in the tests above.
    EXPECT_EQ(m_prompts.Texts(),
              std::vector<std::string>{"Download cancelled: 3 lines were kept in " + path + "."});

    // The tool closed while a run waits: its lines still take the chosen name.
    m_prompts.Clear();
    // Two answers this time, so the wait below is for three commands.
    m_logger.SetFaults({.silent = true, .after = 2});
    m_logger.ClearReceived();
    const std::string closed = Folder() + "/closed.txt";
    m_prompts.fileAnswers.push_back(closed);
    Click(Page(), IDC_RECORD_RETRIEVE);
    ASSERT_TRUE(ProcessUntil([&] { return m_logger.Received().size() == 3 && g_Batch.HeadWaiting(); }));
    // Destroys the window with its pages in the middle of the run. From here on only the file may
    // be looked at, as Page and Window no longer have anything behind them.
    m_dialog.reset();
    EXPECT_EQ(FileLines(closed).size(), 2u);
    EXPECT_FALSE(plat::FileExists(RecordDownloadFile::PartPath(closed)));
}

TEST_F(Records, AStatusAnswerIsARowOfItsOwn) {
    Click(Pages(), IDC_PAGES_STATUS);
    ASSERT_TRUE(WaitBatchEnd());
    CListCtrl* list = Page().List();
    ASSERT_EQ(list->GetItemCount(), 1);
    // A status row is marked "STA", a record row "STD".
    EXPECT_EQ(list->GetItemText(0, 1), "STA");
    EXPECT_EQ(list->GetItemText(0, 2), "654321");
    // The simulator's clock is read after the answer came. Only its date is compared, so the
    // seconds in between do not matter.
    const std::string clock = m_logger.Clock(true);
    EXPECT_EQ(list->GetItemText(0, 3),
              clock.substr(2, 2) + "-" + clock.substr(4, 2) + "-" + clock.substr(0, 2));
    EXPECT_EQ(list->GetItemText(0, 5), "20.50");
    EXPECT_EQ(list->GetItemText(0, 13), "0");
}

TEST_F(Records, TheBatchReplaysTheSentSettingsRowByRow) {
    g_CurrentDevice.setupPassword = "520617";
    g_LastCommandMap.Set(11005, "QWBTRF#SA:3#");
    g_LastCommandMap.Set(11018, "QWBTRF#SMAR:042#");
    g_LastCommandMap.Set(11003, "QWBTRF#PS:471302,520617#");
    Pages().ShowTab(TAB_BATCH);
    CListCtrl* list = BatchPage().List();
    // Three commands and a row for the device ID. The tests below, which set no setup password,
    // count just their two commands.
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(0, CDeviceBatchSetup::ColObject), "Device ID");
    EXPECT_EQ(list->GetItemText(0, CDeviceBatchSetup::ColParameters), "654321");
    // The password command was stored last but stands ahead of the others: rows follow the command
    // number, and 11003 is the lowest. Its parameters are not shown in clear.
    EXPECT_EQ(list->GetItemText(1, CDeviceBatchSetup::ColParameters), "******   ,   ******") << "masked";
    BatchPage().SetChecked(IDC_BATCH_AUTO_ID, true);
    m_logger.ClearReceived();
    Click(BatchPage(), IDC_BATCH_RUN);
    // The run starts only after the click has returned, so the disabled button is awaited and not
    // checked at once.
    EXPECT_TRUE(ProcessUntil([&] { return !BatchPage().IsItemEnabled(IDC_BATCH_RUN); }))
        << "disabled while it runs";
    // The page marks its rows after the runner's work, so both have to be idle before the status
    // of a row is read.
    ASSERT_TRUE(ProcessUntil([&] { return !BatchPage().Running() && !g_Batch.Running(); }, 30000));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(BatchPage().Status(row), "Command Success") << row;
    // Counting up turns 654321 into 654322 before sending. The logger and the current device must
    // both have the new number, or later commands would go by the old one.
    EXPECT_EQ(m_logger.Received().front(), "QWBTRF#ST:654322#") << "the device ID counts up";
    EXPECT_EQ(m_logger.StationId(), "654322");
    EXPECT_EQ(g_CurrentDevice.deviceId, "654322");
    EXPECT_EQ(m_logger.Setting("SMAR"), "042");
    EXPECT_TRUE(BatchPage().IsItemEnabled(IDC_BATCH_RUN));

    // A row that gets no answer ends the run with a time-out; the rows after it are not sent.
    Silence();
    m_logger.ClearReceived();
    Click(BatchPage(), IDC_BATCH_RUN);
    // The time-out counts for a command that waits for its answer, so the timer is not driven
    // before the first row has been sent.
    ASSERT_TRUE(ProcessUntil([] { return g_Batch.HeadWaiting(); }));
    for (int second = 0; second < 60; ++second)
        Window().OnTimer(IDT_BATCH_TIMEOUT);
    ASSERT_TRUE(ProcessUntil([&] { return !BatchPage().Running(); }, 5000));
    EXPECT_EQ(BatchPage().Status(0), "Command Time Out");
    EXPECT_EQ(BatchPage().Status(1), "Not Sent");
    // Only the first row went out. The others keep "Not Sent", so the person can see where the run
    // stopped.
    EXPECT_EQ(m_logger.Received().size(), 1u);
    EXPECT_TRUE(BatchPage().IsItemEnabled(IDC_BATCH_RUN));
}

TEST_F(Records, ABatchRowIsJudgedOnlyByItsWholeReply) {
    g_LastCommandMap.Set(11005, "QWBTRF#SA:3#");
    g_LastCommandMap.Set(11018, "QWBTRF#SMAR:042#");
    Pages().ShowTab(TAB_BATCH);
    ASSERT_EQ(BatchPage().List()->GetItemCount(), 2);
    // Each answer in two pieces, the second after the read would otherwise have ended.
    m_logger.SetFaults({.splitPieces = 2, .splitGapMs = 1600});
    m_logger.ClearReceived();
    Click(BatchPage(), IDC_BATCH_RUN);
    ASSERT_TRUE(ProcessUntil([&] { return !BatchPage().Running() && !g_Batch.Running(); }, 30000));
    EXPECT_EQ(BatchPage().Status(0), "Command Success");
    EXPECT_EQ(BatchPage().Status(1), "Command Success");
    // Exactly one command a row: neither a repeat of the first while its second piece was on the
    // way, nor the second sent too early.
    EXPECT_EQ(m_logger.Received(), (std::vector<std::string>{"QWBTRF#SA:3#", "QWBTRF#SMAR:042#"}));
    EXPECT_EQ(Window().StatusText(), "Command Success");
}

TEST_F(Records, ABatchFileIsExportedAndImportedAgain) {
    g_LastCommandMap.Set(11005, "QWBTRF#SA:3#");
    g_LastCommandMap.Set(11003, "QWBTRF#PS:111111,222222#");
    Pages().ShowTab(TAB_BATCH);
    // The name is given without an ending; the export adds ".cfg", and the import below is given
    // the full name.
    const std::string path = Folder() + "/batch";
    m_prompts.fileAnswers.push_back(path);
    Click(BatchPage(), IDC_BATCH_EXPORT);
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(path + ".cfg", bytes));
    // The file holds the command as it was sent and not the masked text of the list, since the
    // import has to be able to send it again.
    EXPECT_NE(bytes.find("Command=\"QWBTRF#PS:111111,222222#\""), std::string::npos) << bytes;
    Click(BatchPage(), IDC_BATCH_CLEAR);
    EXPECT_EQ(BatchPage().List()->GetItemCount(), 0);
    m_prompts.fileAnswers.push_back(path + ".cfg");
    Click(BatchPage(), IDC_BATCH_IMPORT);
    ASSERT_EQ(BatchPage().List()->GetItemCount(), 2);
    std::string sent;
    // The import is also checked in the map of last commands, from which the batch page builds its
    // rows.
    ASSERT_TRUE(g_LastCommandMap.Get(11003, sent));
    EXPECT_EQ(sent, "QWBTRF#PS:111111,222222#");

    // A file with a row it cannot represent is refused whole, with the row named.
    ASSERT_TRUE(plat::WriteFileAtomic(
        Folder() + "/bad.cfg", "<?xml version=\"1.0\"?><DATALOG_SETUP>"
                               "<Records No.=\"0\" Command=\"QWBTRF#SA:1#\" COM=\"11005\" />"
                               "<Records No.=\"1\" Command=\"QWBTRF#SA:2#\" COM=\"99999999999999999999\" />"
                               "</DATALOG_SETUP>"));
    m_prompts.Clear();
    m_prompts.fileAnswers.push_back(Folder() + "/bad.cfg");
    Click(BatchPage(), IDC_BATCH_IMPORT);
    // The second row's COM number has twenty digits, more than a 64-bit integer can hold, so it
    // cannot be turned into a command number.
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    // Rows are counted from 1 in the message, so the one with No. 1 in the file is "row 2".
    EXPECT_NE(m_prompts.Texts()[0].find("row 2"), std::string::npos) << m_prompts.Texts()[0];
    // These are the two rows of the import before, still in place.
    EXPECT_EQ(BatchPage().List()->GetItemCount(), 2);
    ASSERT_TRUE(g_LastCommandMap.Get(11005, sent));
    // The first row of the file was valid and carried SA:1. That SA:3 is still stored shows that
    // the rows are checked before the first is taken.
    EXPECT_EQ(sent, "QWBTRF#SA:3#") << "nothing of the refused file is taken";
}
