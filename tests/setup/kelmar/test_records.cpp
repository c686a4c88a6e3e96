// The "Data Record" tab against the simulated logger: records by count into the list and by date
// range into a file, compared with what the logger stores; and the ways a run ends early.
#include "../common/DownloadDialogCheck.h"
#include "DevicePagesFixture.h"

#include "setup/common/CDevProgress.h"
#include "setup/common/CRecordList.h"
#include "setup/common/RecordDownloadFile.h"
#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/pages/CDeviceDataRecord.h"

#include <QDateEdit>
#include <QDateTime>

namespace {

class Records : public DevicePagesFixture {
protected:
    void SetUp() override {
        DevicePagesFixture::SetUp();
        m_logger.SetSetting("SA", "1"); // a record every 300 s
        m_yesterday = QDate::currentDate().addDays(-1);
        OpenDevicePages();
        ClickTab(Pages().DataRecordTab());
        for (int id : {IDC_RECORD_DATE, IDC_RECORD_START, IDC_RECORD_END})
            Page().ItemAs<QDateEdit>(id)->setDate(m_yesterday);
        m_logger.ClearReceived();
    }

    CDeviceDataRecord& Page() { return *Pages().RecordPage(); }

    // Stores `count` records from yesterday at `hhmm` on, 300 s apart, each with values of its own.
    void StoreRecords(const char* hhmm, int count) {
        QDateTime t(m_yesterday, QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("HHmm")));
        for (int i = 0; i < count; ++i, t = t.addSecs(300)) {
            loggersim::KelmarRecord r;
            r.time = t.toString(QStringLiteral("yyMMddHHmm")).toStdString();
            for (int n = 1; n <= 11; ++n)
                r.analog.push_back(std::to_string(n) + "." + std::to_string(i));
            for (int n = 1; n <= 8; ++n)
                r.pulse.push_back(std::to_string(i * 10 + n));
            r.inputs = std::string(11, '0');
            r.inputs[static_cast<std::size_t>(i % 11)] = '1';
            r.relays = i % 2 ? "1010" : "0101";
            m_logger.AddRecord(r);
            m_store.push_back(r);
        }
    }

    // The frame the logger sends for one stored record, as the record page receives it.
    std::string Frame(const loggersim::KelmarRecord& r) const {
        std::string text = "#STD:123456;TM:" + r.time + ";T:1;D:1;";
        for (int n = 0; n < 11; ++n)
            text += "A" + Two(n + 1) + ":" + r.analog[static_cast<std::size_t>(n)] + ";";
        for (int n = 0; n < 8; ++n)
            text += "P" + Two(n + 1) + ":" + r.pulse[static_cast<std::size_t>(n)] + ";";
        return text + "K01:" + r.inputs + ";O01:" + r.relays + ";#";
    }
    static std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

    // Runs the event loop; the read rounds and the pause between records are driven rather than
    // waited for.
    bool Run(const std::function<bool()>& done, int timeoutMs = 60000) {
        return ProcessUntil(
            [&] {
                if (Page().HasTimer(IDT_NEXT_REQUEST))
                    Page().OnTimer(IDT_NEXT_REQUEST);
                if (Window().ReadingReply() && Window().HasTimer(IDT_READ_ROUND))
                    Window().OnTimer(IDT_READ_ROUND);
                return done();
            },
            timeoutMs);
    }

    void ChooseQuery(const char* hour, const char* minute, const char* count) {
        Page().FillCountList();
        Page().SetItemText(IDC_RECORD_HOUR, hour);
        Page().SetItemText(IDC_RECORD_MINUTE, minute);
        Page().SetItemText(IDC_RECORD_COUNT, count);
    }

    // Retrieve into `name`, a file of `older` bytes already there unless it is empty.
    std::string Retrieve(const std::string& name, const std::string& older = std::string()) {
        const std::string path = Folder() + "/" + name;
        if (!older.empty()) {
            EXPECT_TRUE(plat::WriteFileAtomic(path, older));
        }
        m_prompts.fileAnswers.push_back(path);
        Page().Fire(IDC_RECORD_RETRIEVE);
        return path;
    }

    std::string FileBytes(const std::string& path) {
        std::string bytes;
        plat::ReadFile(path, bytes);
        return bytes;
    }

    QDate m_yesterday;
    std::vector<loggersim::KelmarRecord> m_store;
};

} // namespace

TEST_F(Records, AQueryListsTheChosenNumberOfRecordsAsStored) {
    StoreRecords("0800", 120);
    ChooseQuery("08", "00", "99");
    Page().Fire(IDC_RECORD_QUERY);
    ASSERT_TRUE(Run([&] { return !Page().Querying(); })) << Window().ResultLine();
    CRecordList* list = Page().List();
    ASSERT_EQ(list->GetItemCount(), 99);
    const std::vector<std::string> sent = m_logger.Received();
    ASSERT_EQ(sent.size(), 99u) << "one request per record";
    for (int i = 0; i < 99; ++i) {
        const loggersim::KelmarRecord& r = m_store[static_cast<std::size_t>(i)];
        EXPECT_EQ(sent[static_cast<std::size_t>(i)], "HKLNVE#REDEEM" + r.time + "01#");
        EXPECT_EQ(list->GetItemText(i, 0), Two(i + 1));
        EXPECT_EQ(list->GetItemText(i, 2), "123456");
        EXPECT_EQ(list->GetItemText(i, 3),
                  r.time.substr(2, 2) + "-" + r.time.substr(4, 2) + "-" + r.time.substr(0, 2));
        EXPECT_EQ(list->GetItemText(i, 4), r.time.substr(6, 2) + ":" + r.time.substr(8, 2) + ":00");
        EXPECT_EQ(list->GetItemText(i, 5), r.analog[0]);
        EXPECT_EQ(list->GetItemText(i, 15), r.analog[10]);
        EXPECT_EQ(list->GetItemText(i, 23), r.pulse[7]);
        for (int k = 0; k < 11; ++k)
            ASSERT_EQ(list->GetItemText(i, 24 + k), r.inputs.substr(static_cast<std::size_t>(k), 1)) << i;
        EXPECT_EQ(list->GetItemText(i, 35) + list->GetItemText(i, 38),
                  r.relays.substr(0, 1) + r.relays.substr(3));
    }
    EXPECT_TRUE(m_prompts.Texts().empty()) << "a query ends without a message";
}

TEST_F(Records, ARangeWritesEveryStoredRecordOfItsDaysToTheFile) {
    // 288 records fill yesterday; the twelve of today lie after the range.
    StoreRecords("0000", 300);
    const std::string older = std::string(30000, 'x');
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/range.txt", older));
    const std::string path = Retrieve("range.txt");
    ASSERT_TRUE(Run([&] { return m_logger.Received().size() > 3; }));
    EXPECT_EQ(FileBytes(path), older) << "the older file stays until the new one is whole";
    ASSERT_NE(Page().Progress(), nullptr);
    EXPECT_TRUE(Page().Progress()->isVisible());
    ASSERT_TRUE(Run([&] { return !Page().Downloading(); }, 120000)) << Window().ResultLine();
    std::string expected;
    for (int i = 0; i < 288; ++i)
        expected += std::to_string(i + 1) + ":" + Frame(m_store[static_cast<std::size_t>(i)]) + "\r\n";
    EXPECT_EQ(FileBytes(path), expected) << "the last record of the range is fetched too";
    EXPECT_EQ(m_logger.Received().size(), 288u) << "nothing after the range is asked for";
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Download completed"});
    EXPECT_EQ(Page().Progress(), nullptr);
    EXPECT_EQ(Page().GetItemText(IDC_RECORD_PATH), path);
    EXPECT_FALSE(plat::FileExists(RecordDownloadFile::PartPath(path)));
}

TEST_F(Records, ARangeWithoutRecordsSaysSoAndLeavesAnOlderFileAlone) {
    StoreRecords("1000", 5);
    // Three days back the logger's next record lies after the range; today it has none at all.
    for (const int daysBack : {3, 0}) {
        m_prompts.Clear();
        m_logger.ClearReceived();
        for (int id : {IDC_RECORD_START, IDC_RECORD_END})
            Page().ItemAs<QDateEdit>(id)->setDate(QDate::currentDate().addDays(-daysBack));
        const std::string path = Retrieve("kept.txt", "1:an older download\r\n");
        ASSERT_TRUE(Run([&] { return !Page().Downloading(); })) << daysBack;
        EXPECT_EQ(FileBytes(path), "1:an older download\r\n") << daysBack;
        EXPECT_FALSE(plat::FileExists(RecordDownloadFile::PartPath(path)));
        ASSERT_EQ(m_prompts.Texts().size(), 1u) << daysBack;
        EXPECT_NE(m_prompts.Texts()[0].find("No records were received"), std::string::npos)
            << m_prompts.Texts()[0];
        EXPECT_EQ(m_prompts.Texts()[0].find("completed"), std::string::npos) << m_prompts.Texts()[0];
        EXPECT_EQ(m_logger.Received().size(), 1u);
        // The run is over: the result line no longer says it is in progress.
        EXPECT_EQ(Window().ResultLine(), daysBack == 0 ? "Command Fail " : "Command Success");
    }
}

TEST_F(Records, TheDownloadDialogTakesAClickAndEscapeUnderTheModalMainWindow) {
    RunAsModalMainWindow(Window());
    StoreRecords("1000", 5);
    m_logger.SetFaults({.silent = true});
    for (const bool byClick : {true, false}) {
        m_prompts.Clear();
        m_logger.ClearReceived();
        const std::string path = Retrieve(byClick ? "click.txt" : "escape.txt");
        ASSERT_TRUE(m_logger.WaitForReceived(1, std::chrono::milliseconds(2000)));
        ASSERT_NE(Page().Progress(), nullptr);
        ExpectCancelReachable(*Page().Progress());
        if (byClick)
            ClickCancelAtCentre(*Page().Progress());
        else
            PressKey(*Page().Progress(), Qt::Key_Escape);
        EXPECT_FALSE(Page().Downloading()) << byClick;
        EXPECT_FALSE(Page().Progress()->isVisible());
        EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Download Cancel Success!"});
        // The answer in flight is written at the next wake; nothing more is asked.
        Window().DispatchReply(3, Frame(m_store[0]));
        Run([] { return false; }, 300);
        EXPECT_EQ(FileBytes(path), "1:" + Frame(m_store[0]) + "\r\n");
        EXPECT_EQ(m_logger.Received().size(), 1u);
    }
    // Enter does not close it behind the page's back.
    m_logger.ClearReceived();
    Retrieve("enter.txt");
    ASSERT_TRUE(m_logger.WaitForReceived(1, std::chrono::milliseconds(2000)));
    PressKey(*Page().Progress(), Qt::Key_Return);
    EXPECT_TRUE(Page().Progress()->isVisible());
    EXPECT_TRUE(Page().Downloading());
    ClickCancelAtCentre(*Page().Progress());
    EXPECT_FALSE(Page().Downloading());
}

TEST_F(Records, NoOtherCommandGoesOutWhileADownloadWaitsForItsAnswer) {
    // 23:50 and 23:55 lie in the range, the third (today 00:00) after it.
    StoreRecords("2350", 3);
    m_logger.SetFaults({.replyDelayMs = 400, .count = 1});
    const std::string path = Retrieve("one.txt");
    ASSERT_TRUE(m_logger.WaitForReceived(1, std::chrono::milliseconds(2000)));
    // A tab's enquiry while the record's answer is awaited.
    const std::string text = "HKLNVE#CHEACK0#";
    g_CurrentCommandId = CMD_GROUP0;
    EXPECT_EQ(Window().SendMessage(WM_SETUP_REQUEST, 4, reinterpret_cast<plat::LPARAM>(&text)), 0);
    EXPECT_EQ(g_CurrentCommandId, CMD_RECORD_RANGE) << "the answer awaited keeps its reader";
    ASSERT_TRUE(Run([&] { return !Page().Downloading(); }));
    for (const std::string& sent : m_logger.Received())
        EXPECT_EQ(sent.find("CHEACK"), std::string::npos) << sent;
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"Command Running...", "Download completed"}));
    EXPECT_EQ(FileBytes(path), "1:" + Frame(m_store[0]) + "\r\n2:" + Frame(m_store[1]) + "\r\n");
}

TEST_F(Records, ARunEndsWithItsReasonWhenTheLoggerCannotGoOn) {
    // No record at or after the time asked: the logger's own answer ends the download.
    StoreRecords("2300", 3);
    const std::string noMore = Retrieve("empty.txt");
    ASSERT_TRUE(Run([&] { return !Page().Downloading(); }));
    // The three of 23:00 to 23:10 are written; the request for 23:15 gets "No record!".
    std::string lines;
    for (int i = 0; i < 3; ++i)
        lines += std::to_string(i + 1) + ":" + Frame(m_store[static_cast<std::size_t>(i)]) + "\r\n";
    EXPECT_EQ(FileBytes(noMore), lines);
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_NE(m_prompts.Texts()[0].find("\"No record!\""), std::string::npos) << m_prompts.Texts()[0];
    EXPECT_NE(m_prompts.Texts()[0].find("after 3 records"), std::string::npos) << m_prompts.Texts()[0];
    EXPECT_EQ(Page().Progress(), nullptr);

    // A file that cannot be written is told before anything is asked for.
    m_prompts.Clear();
    m_logger.ClearReceived();
    m_prompts.fileAnswers.push_back(Folder() + "/no such folder/range.txt");
    Page().Fire(IDC_RECORD_RETRIEVE);
    ProcessFor(300);
    EXPECT_FALSE(Page().Downloading());
    EXPECT_TRUE(m_logger.Received().empty());
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_NE(m_prompts.Texts()[0].find("cannot be written"), std::string::npos);

    // An interval code of 0 gives no time for the next record: refused, never divided by.
    m_prompts.Clear();
    m_logger.SetSetting("SA", "0");
    const std::string zero = Retrieve("zero.txt");
    ASSERT_TRUE(Run([&] { return !Page().Downloading(); }));
    EXPECT_EQ(FileBytes(zero), "");
    EXPECT_EQ(m_logger.Received().size(), 1u);
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_NE(m_prompts.Texts()[0].find("\"D:0\""), std::string::npos) << m_prompts.Texts()[0];
}

TEST_F(Records, ARepeatedRecordACancelAndSilenceEachEndTheDownload) {
    StoreRecords("1000", 5);
    m_logger.SetFaults({.silent = true});
    const std::string path = Retrieve("again.txt");
    ASSERT_TRUE(m_logger.WaitForReceived(1, std::chrono::milliseconds(2000)));
    const std::string frame = Frame(m_store[0]);
    Window().DispatchReply(3, frame);
    ASSERT_TRUE(Run([&] { return m_logger.Received().size() == 2; }));
    Window().DispatchReply(3, frame); // the logger goes back to a record already written
    ASSERT_TRUE(Run([&] { return !Page().Downloading(); }));
    EXPECT_EQ(FileBytes(path), "1:" + frame + "\r\n") << "no record is written twice";
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_NE(m_prompts.Texts()[0].find("again: the download stopped after 1 record."), std::string::npos)
        << m_prompts.Texts()[0];
    ProcessFor(200);
    EXPECT_EQ(m_logger.Received().size(), 2u) << "nothing more is asked";

    // Cancel: the answer already asked for is still written, then nothing more is asked.
    m_prompts.Clear();
    m_logger.ClearReceived();
    const std::string cancelled = Retrieve("cancel.txt");
    ASSERT_TRUE(m_logger.WaitForReceived(1, std::chrono::milliseconds(2000)));
    Page().Progress()->Fire(IDC_PROGRESS_CANCEL);
    ProcessUntil([&] { return !Page().Downloading(); });
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Download Cancel Success!"});
    Window().DispatchReply(3, frame);
    Run([] { return false; }, 300);
    EXPECT_EQ(FileBytes(cancelled), "1:" + frame + "\r\n");
    EXPECT_EQ(m_logger.Received().size(), 1u);

    // No answer at all: the command's time-out ends the download and says so.
    m_prompts.Clear();
    m_logger.ClearReceived();
    Retrieve("silent.txt");
    ASSERT_TRUE(m_logger.WaitForReceived(1, std::chrono::milliseconds(2000)));
    Tick(92);
    EXPECT_FALSE(Page().Downloading());
    EXPECT_EQ(Page().Progress(), nullptr);
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_EQ(m_prompts.Texts()[0], "The logger did not answer: the download stopped after 0 records.");
}

TEST_F(Records, StopAfterCancellingAStalledDownloadLeavesTheToolFreeAndTheLinesInPlace) {
    StoreRecords("2200", 24);
    m_logger.SetFaults({.silent = true, .after = 3}); // it stops answering at the fourth request
    const std::string path = Retrieve("stalled.txt");
    ASSERT_TRUE(Run([&] { return m_logger.Received().size() == 4; }));
    ASSERT_NE(Page().Progress(), nullptr);
    EXPECT_EQ(Page().Progress()->GetItemText(IDC_PROGRESS_TEXT), "3 / 24");
    ClickCancelAtCentre(*Page().Progress());
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Download Cancel Success!"});
    // The answer in flight is still awaited; Stop gives up on it.
    Window().Fire(IDC_STOP);
    Tick();
    EXPECT_EQ(Window().ResultLine(), "Command Stop");
    std::string lines;
    for (int i = 0; i < 3; ++i)
        lines += std::to_string(i + 1) + ":" + Frame(m_store[static_cast<std::size_t>(i)]) + "\r\n";
    EXPECT_EQ(FileBytes(path), lines);
    EXPECT_FALSE(plat::FileExists(RecordDownloadFile::PartPath(path)));

    // The link is free: the next enquiry goes out and is answered.
    m_logger.ClearFaults();
    m_logger.ClearReceived();
    m_prompts.Clear();
    SendAndWait(CMD_STATUS, "HKLNVE#STATUS#");
    EXPECT_EQ(m_logger.Received(), std::vector<std::string>{"HKLNVE#STATUS#"});
    EXPECT_TRUE(m_prompts.Texts().empty()) << m_prompts.Texts()[0];
    EXPECT_EQ(Page().List()->GetItemCount(), 1);

    // Stop during a run not cancelled ends it the same way, and a query likewise.
    m_logger.SetFaults({.silent = true, .after = 2});
    m_logger.ClearReceived();
    const std::string stopped = Retrieve("stopped.txt");
    ASSERT_TRUE(Run([&] { return m_logger.Received().size() == 3; }));
    Window().Fire(IDC_STOP);
    Tick();
    EXPECT_FALSE(Page().Downloading());
    EXPECT_EQ(Page().Progress(), nullptr);
    EXPECT_EQ(FileBytes(stopped).substr(0, 2), "1:");
    EXPECT_FALSE(plat::FileExists(RecordDownloadFile::PartPath(stopped)));
    m_logger.SetFaults({.silent = true});
    ChooseQuery("22", "00", "05");
    Page().Fire(IDC_RECORD_QUERY);
    ASSERT_TRUE(m_logger.WaitForReceived(1, std::chrono::milliseconds(2000)));
    Window().Fire(IDC_STOP);
    Tick();
    EXPECT_FALSE(Page().Querying());
    EXPECT_EQ(Page().RunningCommand(), 0);
}

TEST_F(Records, AStatusAnswerIsARowOfItsOwn) {
    Click(Pages(), IDC_PAGES_STATUS);
    CRecordList* list = Page().List();
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 1), "STA");
    EXPECT_EQ(list->GetItemText(0, 2), "123456");
    const std::string clock = m_logger.Clock(true);
    EXPECT_EQ(list->GetItemText(0, 3),
              clock.substr(2, 2) + "-" + clock.substr(4, 2) + "-20" + clock.substr(0, 2));
}
