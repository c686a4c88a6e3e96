// The history page as a person reaches it: the demo's folder (scripts/demo-setup), the main
// window polling the demo's loggers, the "History" button, a query of the first profile's nine
// panes. The picture goes to build/test-output/history_view.png.
#include "../app/MainWindowTestSupport.h"
#include "HistoryTestSupport.h"

#include "support/ReferencePicture.h"
#include "tools/loggersim/NetIniConfig.h"

#include <QPixmap>

namespace {

using namespace mainwindowtest;

// Runs one history query through the whole client and compares the pane data with the records a
// logger simulator served. Data starts in the folder the set-up script writes; the loggers read
// from it get new records and free ports, the simulator starts, and the device book is pointed at
// those ports before the window opens and begins to poll. The pressed query then fills the global
// pane lists, which are checked against the same logger objects the simulator was given.
class HistoryInMainWindow : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        historytest::ResetHistoryState();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        // The reset follows the base tear-down, so what closing the window still writes to the
        // globals is cleared too.
        historytest::ResetHistoryState();
    }
};

TEST_F(HistoryInMainWindow, DemoPanesFromTheLoggersStoredRecords) {
    const std::string demo = m_folder + "/demo";
    const std::string command =
        "bash '" + std::string(CORVANE_SOURCE_DIR) + "/scripts/demo-setup' '" + demo + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    plat::SetExeFolderForTest(demo + "/corvane");
    std::vector<loggersim::NetLogger> loggers;
    std::string error;
    ASSERT_TRUE(loggersim::LoadNetLoggersIni(demo + "/loggers.ini", loggers, error)) << error;
    // The demo's loggers hold twelve hours of records; these readings change from one to the next.
    const std::time_t now = std::time(nullptr);
    // Puts the first record on a five-minute boundary: now = 1000123 leaves 223 over, so first =
    // 985500. The 36th record lies 10500 s later, at least 65 minutes before now, so the picked
    // end is not in the future.
    const std::time_t first = now - 4 * 3600 - now % 300;
    constexpr int kCount = 36;
    for (std::size_t i = 0; i < loggers.size(); ++i) {
        ASSERT_EQ(loggers[i].records.size(), 144u);
        // Port 0 lets the system choose a free port; the real one is known after Start and is
        // written into the device book below.
        loggers[i].listenPort = 0;
        // The last argument differs by logger (0, 10, 20); with equal readings, a pane filled from
        // the wrong logger would go unnoticed.
        loggers[i].records = historytest::VaryingRecords(first, kCount, 10.0 * static_cast<double>(i));
    }
    loggersim::NetSimulator sim(loggers);
    ASSERT_TRUE(sim.Start(&error)) << error;
    TextTriple triple;
    SetDeviceBookFile(triple.First, "addressbook.xml");
    SetChannelBookFile(triple.First, "devicDataInfo.xml");
    LoadDeviceBook();
    LoadChannelBook();
    const DeviceBook book = CopyDeviceBook();
    for (std::size_t i = 0; i < book.Count(); ++i)
        ASSERT_TRUE(ModifyDeviceBookEntry(book.Id[i], book.Name[i], book.DataType[i], book.SetupPassword[i],
                                          book.EnquiryPassword[i], book.DeviceIp[i],
                                          std::to_string(sim.ListenPort(book.Id[i]))));

    M& dlg = Make(QRect(0, 0, 1366, 768));
    CLiveDataDlg& live = dlg.LiveView();
    live.OnMessage(WM_LIVE_COMMAND, [&live](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
        return live.OnLiveCommand(w, l);
    });
    CHistoryDataDlg& history = dlg.HistoryView();
    history.OnMessage(WM_HISTORY_COMMAND, [&history](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
        return history.OnHistoryCommand(w, l);
    });
    dlg.Download().SetTimingForTest(3000, 1);
    // The demo starts with Auto Run: no start-up dialog.
    ReadSystemSettings(GetExeFolder());
    Open(LoginOk, QRect(0, 0, 1366, 768));
    ASSERT_TRUE(WaitUntil([] { return g_ActiveLinkRunning.load(); }));

    dlg.Fire(M::IDC_HISTORY_BUTTON);
    ASSERT_EQ(dlg.PageSheet().GetCurSel(), 2);
    ASSERT_TRUE(history.isVisible());
    ASSERT_EQ(ProfileDisplayModes[0], CHistoryDataDlg::ModeSplit);
    ASSERT_EQ(SplitStyleTable[0], "3");
    EXPECT_TRUE(history.IsItemVisible(CHistoryDataDlg::IDC_QUERY));

    const std::time_t last = first + 300 * (kCount - 1);
    // Queued before the button fires, because the setup dialog runs modally inside Fire.
    m_prompts->modalScripts.push_back(historytest::PickRange(first, last));
    history.Fire(CHistoryDataDlg::IDC_QUERY);
    // Both conditions must hold, since the pane lists are read directly below and no download may
    // still be filling them.
    ASSERT_TRUE(WaitUntil([&] { return HistoryDownloadIdle.load() && !dlg.Download().Running(); }, 60000));
    EXPECT_TRUE(Texts().empty());

    // The demo's panes: logger and channel of each, from its pane settings.
    const struct {
        int pane;
        std::size_t logger;
        int channel;
    } panes[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 0}, {4, 1, 1},
                 {5, 2, 0}, {6, 2, 1}, {7, 2, 2}, {8, 0, 1}};
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.pane);
        const auto& records = loggers[pane.logger].records;
        const TimeDataList& list = HistoryPaneData[0][static_cast<std::size_t>(pane.pane)];
        if (pane.channel >= 2) {
            // The records hold two analog channels only.
            EXPECT_TRUE(list.empty());
            continue;
        }
        // The sizes must match before the walk, as the record iterator advances with the points
        // and would run past the end of a shorter list.
        ASSERT_EQ(list.size(), records.size());
        auto record = records.begin();
        for (const TimeData& point : list) {
            EXPECT_EQ(point.m_value, record->reading.analog[static_cast<std::size_t>(pane.channel)]);
            ++record;
        }
        EXPECT_EQ(history.PaneStyleOfPane(pane.pane), 101);
    }

    history.repaint();
    const QPixmap window = dlg.grab();
    ASSERT_TRUE(window.save(QString::fromStdString(TestOutputFolder() + "/history_view.png")));
    // The window goes before the simulator, so its link is not left polling closed ports.
    m_dlg.reset();
    sim.Stop();
}

} // namespace
