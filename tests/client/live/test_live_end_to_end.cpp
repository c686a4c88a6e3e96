// The live view inside the main window, against the logger simulator: frames over TCP to the
// passive link reach the panes of a profile, and an alarm lights its pane and ends as exactly
// one alarm e-mail. And the demo's live page, as scripts/demo-setup prepares it, rendered for
// the README (docs/live_view.png).
#include "../app/MainWindowTestSupport.h"
#include "LiveTestSupport.h"

#include "client/settings/CIniFile.h"
#include "support/ReferencePicture.h"
#include "tools/loggersim/NetIniConfig.h"
#include "tools/loggersim/NetSimulator.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <atomic>
#include <mutex>

namespace {

using namespace mainwindowtest;

void WriteText(const std::string& path, const std::string& text) {
    const std::size_t slash = path.rfind('/');
    QDir().mkpath(QString::fromStdString(path.substr(0, slash)));
    ASSERT_TRUE(plat::WriteFileAtomic(path, text));
}

// Pixels of the colour inside the rectangle of the image.
int CountColour(const QImage& image, const plat::Rect& r, const QColor& colour) {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

class LiveInMainWindow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        plat::SetSoundDeviceForTest("null");
        livetest::ResetLiveState();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        livetest::ResetLiveState();
        plat::SetSoundDeviceForTest(std::string());
    }
    // The demo's folders as scripts/demo-setup prepares them under this test's folder; the
    // program folder becomes the executable's. Empty when the script failed.
    std::string MakeDemoFolder() {
        const std::string demo = m_folder + "/demo";
        const std::string command =
            "bash '" + std::string(CORVANE_SOURCE_DIR) + "/scripts/demo-setup' '" + demo + "' >/dev/null";
        if (std::system(command.c_str()) != 0)
            return std::string();
        plat::SetExeFolderForTest(demo + "/corvane");
        return demo + "/corvane";
    }
};

TEST_F(LiveInMainWindow, PassiveFramesReachThePanesAndAnAlarmMailsOneText) {
    // Profile 1 split into four panes: the first logger's A01 with a high level below its
    // reading, the second logger's A02 within its levels; LED row 1 on the first logger's D01.
    const std::string profile = m_folder + "/Direct_Mode/ProfilePage_One";
    WriteText(profile + "/ChartMode.ini", "[Mode0]\r\nChart_Mode=0\r\n");
    WriteText(profile + "/ChartSetup.ini", "[PageStyle]\r\nPage0=2\r\n");
    WriteText(profile + "/ChartFolder0/Chart0.ini",
              "[Device]\r\nID=600001\r\n[Channel]\r\nID=A01\r\n[Chart-Style]\r\nStyle=101\r\n"
              "[Alarm-Limit]\r\nHight=20\r\nLow=5\r\n[Alarm-Time]\r\nTime=0\r\n");
    WriteText(profile + "/ChartFolder0/Chart1.ini",
              "[Device]\r\nID=600002\r\n[Channel]\r\nID=A02\r\n[Chart-Style]\r\nStyle=101\r\n"
              "[Alarm-Limit]\r\nHight=50\r\nLow=1\r\n");
    WriteText(
        profile + "/LightFolder/ChKSetup0.ini",
        "[Light0]\r\nDeviceID=600001\r\nChannelID=D01\r\nChannelAlarm=0\r\nChannelType=1\r\nLightType=1\r\n");
    AddToBook("600001", "000000", 0);
    AddToBook("600002", "000000", 0);
    g_MailSettings.With([](MailSettings& m) {
        m.Address = "corvane@plant.test";
        m.Server = "127.0.0.1";
        m.PW = "secret";
        m.Adress1 = "ops@plant.test";
        m.Adress1Enable = 1;
    });
    WriteMailSettings(m_folder);

    M& dlg = Open();
    std::mutex mailMutex;
    std::vector<std::string> mails;
    dlg.ConfigPage().SetAlarmIntervalForTest(10);
    dlg.ConfigPage().SetAlarmMailSend(
        [&](const MailSettings&, const std::string&, const std::string& body, std::string& result) {
            std::lock_guard lock(mailMutex);
            mails.push_back(body);
            result = "sent";
            return true;
        });
    dlg.ConfigPage().SendMessage(WM_CONFIG_RELOAD, 0, 0);
    LiveViewTakesItsMessages(dlg);
    CLiveDataDlg& live = dlg.LiveView();
    live.SendMessage(WM_LIVE_COMMAND, 0, 5);
    const uint16_t port = FreeTcpPort();
    ConnectPassive(port);
    ASSERT_TRUE(WaitUntil([] { return g_PassiveLinkRunning.load(); }));
    dlg.Fire(M::IDC_LIVE_BUTTON);
    ASSERT_EQ(dlg.PageSheet().GetCurSel(), 1);
    EXPECT_EQ(ProfileDisplayModes[0], ModeSplit);
    EXPECT_EQ(SplitStyleTable[0], "2");
    EXPECT_EQ(ChartSlotConfig[0][0].m_deviceId, "600001");
    EXPECT_EQ(LedCellTable[0][0].m_channelId, "D01");

    std::vector<loggersim::NetLogger> loggers;
    for (const char* id : {"600001", "600002"}) {
        auto logger = MakeLogger(id); // A01 21.5, A02 3.20, D01 1
        logger.passive = loggersim::NetProtocol::Tcp;
        logger.targetPort = port;
        loggers.push_back(logger);
    }
    loggersim::NetSimulator sim(loggers);
    ASSERT_TRUE(sim.Start());
    sim.UploadNow("600001");
    sim.UploadNow("600002");
    ASSERT_TRUE(WaitUntil([] { return LivePaneData[0][0].size() == 1 && LivePaneData[0][1].size() == 1; }));
    EXPECT_EQ(LivePaneData[0][0].back().m_value, "21.5");
    EXPECT_EQ(LivePaneData[0][1].back().m_value, "3.20");
    EXPECT_EQ(ChartSlotConfig[0][0].m_alarmState, 1);
    EXPECT_EQ(ChartSlotConfig[0][1].m_alarmState, 0);
    EXPECT_EQ(LedCellTable[0][0].m_lampState, LedCellConfig::Normal);
    EXPECT_EQ(live.ProfileButtonPicture(0), 213);

    // The three-second refresh repaints: the alarm pane has the dark red panel, the other not.
    live.OnTimer(CLiveDataDlg::kSplitTimer);
    EXPECT_FALSE(live.NewDataFlag());
    const QImage image = live.grab().toImage();
    EXPECT_GT(CountColour(image, live.PaneRect(0), QColor(52, 2, 2)), 100);
    EXPECT_EQ(CountColour(image, live.PaneRect(1), QColor(52, 2, 2)), 0);

    // Exactly one alarm e-mail, for the one record with an alarm.
    ASSERT_TRUE(ProcessUntil([&] {
        std::lock_guard lock(mailMutex);
        return !mails.empty();
    }));
    ProcessFor(200);
    std::lock_guard lock(mailMutex);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("Device ID: 600001;\nDevice Name: Logger 600001;\n"
                            "Channel: A01, High Level Alarm, 21.5 higher 20.00;\n"),
              std::string::npos);
    EXPECT_TRUE(AlarmMailQueue.With([](auto& q) { return q.empty(); }));
    EXPECT_TRUE(Texts().empty());
}

// The books of a program folder are read when the window opens, before the live page is rebuilt:
// the listing's stored device choice is kept, not dropped as unknown.
TEST_F(LiveInMainWindow, AStartKeepsTheListingChoiceOfTheDemoProfile) {
    const std::string corvane = MakeDemoFolder();
    ASSERT_FALSE(corvane.empty());
    const std::string listing = corvane + "/Direct_Mode/ProfilePage_One/ListingID1.ini";
    const std::string stored = ReadFile(listing);
    ASSERT_NE(stored.find("100001=100001"), std::string::npos);
    M& dlg = Make(QRect(0, 0, 1366, 768));
    CLiveDataDlg& live = dlg.LiveView();
    live.OnMessage(WM_LIVE_COMMAND, [&live](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
        return live.OnLiveCommand(w, l);
    });
    Open(LoginOk, QRect(0, 0, 1366, 768));
    EXPECT_EQ(ReadFile(listing), stored);
    EXPECT_EQ(ListingSelection.size(), 3u);
}

// The demo of the README: its three loggers polled by the active link, the first profile's
// 3 x 3 panes filling, the boiler's flow temperature in alarm.
TEST_F(LiveInMainWindow, DemoLivePageForTheReadme) {
    const std::string corvane = MakeDemoFolder();
    ASSERT_FALSE(corvane.empty());
    const std::string demo = m_folder + "/demo";
    // The demo's loggers on ports of their own (the demo uses fixed ones; a test never does).
    std::vector<loggersim::NetLogger> loggers;
    std::string error;
    ASSERT_TRUE(loggersim::LoadNetLoggersIni(demo + "/loggers.ini", loggers, error)) << error;
    for (auto& logger : loggers)
        logger.listenPort = 0;
    loggersim::NetSimulator sim(loggers);
    std::atomic<int> second{0};
    sim.SetClock([&second] {
        loggersim::FrameTime t;
        t.year = 2024;
        t.month = 3;
        t.day = 5;
        t.hour = 10;
        t.minute = second / 60;
        t.second = second % 60;
        return t;
    });
    ASSERT_TRUE(sim.Start(&error)) << error;
    TextTriple triple;
    SetDeviceBookFile(triple.First, "addressbook.xml");
    SetChannelBookFile(triple.First, "devicDataInfo.xml");
    LoadDeviceBook();
    const DeviceBook book = CopyDeviceBook();
    for (std::size_t i = 0; i < book.Count(); ++i)
        ASSERT_TRUE(ModifyDeviceBookEntry(book.Id[i], book.Name[i], book.DataType[i], book.SetupPassword[i],
                                          book.EnquiryPassword[i], book.DeviceIp[i],
                                          std::to_string(sim.ListenPort(book.Id[i]))));
    M& dlg = Make(QRect(0, 0, 1366, 768));
    // Each tick of the poll timer is one at a multiple of the upload interval, 5 s.
    dlg.SetClock([&second] { return ClockAt(10, second / 60, second % 60); });
    LiveViewTakesItsMessages(dlg);
    CLiveDataDlg& live = dlg.LiveView();
    Open(LoginOk, QRect(0, 0, 1366, 768));
    ASSERT_TRUE(WaitUntil([] { return g_ActiveLinkRunning.load(); }));
    dlg.Fire(M::IDC_LIVE_BUTTON);
    ASSERT_EQ(dlg.PageSheet().GetCurSel(), 1);
    ASSERT_EQ(SplitStyleTable[0], "3");
    for (int poll = 0; poll < 12; ++poll) {
        second = poll * 5;
        const std::size_t before = LivePaneData[0][5].size();
        dlg.OnTimer(M::kPollTimer);
        ASSERT_TRUE(WaitUntil(
            [&] { return LivePaneData[0][5].size() > before && LivePaneData[0][0].size() > before; }));
        ASSERT_TRUE(WaitUntil([&] { return dlg.Link().Threads() == 0; }));
    }
    live.OnTimer(CLiveDataDlg::kSplitTimer);
    EXPECT_EQ(ChartSlotConfig[0][0].m_alarmState, 1);
    for (int k = 1; k < 9; ++k)
        EXPECT_EQ(ChartSlotConfig[0][static_cast<std::size_t>(k)].m_alarmState, 0) << k;
    // The one alarm of the demo: no LED row lights.
    for (int row = 0; row < 7; ++row)
        EXPECT_NE(LedCellTable[0][static_cast<std::size_t>(row)].m_lampState, LedCellConfig::Alarm) << row;
    EXPECT_EQ(LedCellTable[0][4].m_lampState, LedCellConfig::RelayOn);
    EXPECT_TRUE(KeepReadmePicture(dlg.grab().toImage(), "live_view"));
    const QImage page = live.grab().toImage();
    EXPECT_GT(CountColour(page, live.PaneRect(0), QColor(52, 2, 2)), 100);
    EXPECT_EQ(CountColour(page, live.PaneRect(4), QColor(52, 2, 2)), 0);
    m_dlg.reset();
    sim.Stop();
}

} // namespace
