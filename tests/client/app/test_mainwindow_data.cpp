// The main window and the data service: the "Data" button and the data pages it opens, the
// service's loggers reaching those pages, server run mode chosen at start, and the history
// page of server run mode, which asks the service instead of the loggers.
#include "MainWindowTestSupport.h"

#include "../dataservice/CentreTestServer.h"
#include "../history/HistoryTestSupport.h"

#include "client/dataservice/DataServiceGlobals.h"
#include "client/dataservice/ServerSettings.h"

#include <QTableWidget>

namespace {

using namespace mainwindowtest;
using centretest::CentreTestServer;
using centretest::Reply;

// Both loggers have the type KelmarA, so a single entry in g_DeviceTypes serves both. The tests
// rely on the order: index 0 is "Boiler house" and index 1 is "Far pump".
std::string DeviceListXml() {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<GSM_DATA>"
           "<GSM_DATA GSM_ID=\"100001\" GSM_NAME=\"Boiler house\" GSM_TYPE=\"KelmarA\"/>"
           "<GSM_DATA GSM_ID=\"100004\" GSM_NAME=\"Far pump\" GSM_TYPE=\"KelmarA\"/></GSM_DATA>";
}

// The service's answer to every request the main window sends, and what it was asked.
Reply Answer(const std::string& request) {
    // The log-in ($00) and the log-out ($01) get the same success reply. The user and password are
    // matched literally, so they must stay the same as those StoreService writes.
    if (request == "T517T00$00:operator,s3cret$" || request == "T517T00$01:operator,s3cret$")
        return Reply{{"T517T00000001"}};
    // The reply has two parts, the success code first and then the list itself.
    if (request == "T517T02$0$")
        return Reply{{"T517T00000001", DeviceListXml()}};
    // Matched by its start alone, so one answer serves whatever follows the colon.
    if (request.rfind("T517T03$1:", 0) == 0)
        return Reply{{"T517T00000001", "<HEALTHCHECK><DeviceName><Type DeviceName=\"KelmarA\" "
                                       "A01=\"Flow\"/></DeviceName></HEALTHCHECK>"}};
    // The range in this request moves with the clock, so only its start is compared here; the
    // history test checks the full text itself. The one record belongs to 100004 and keeps its
    // fixed times, whatever loggers or range were asked for.
    if (request.rfind("T517T21$02031:", 0) == 0)
        return Reply{
            {"T517T00000001",
             "<GSM_DATA><GSM_DATA HEADER=\"STA\" CLIENTCODE=\"001\" GSM_ID=\"100004\" VOLTAGE=\"12.1\" "
             "UPLOADTIME=\"2026-03-05 10:00:00\" ARRIVALTIME=\"2026-03-05 10:00:02\" A00=\"1.5\" "
             "A01=\"72.5\" P00=\"12\" K00=\"1\" O00=\"0\"/></GSM_DATA>"}};
    // Anything else, such as a log-in with another password, gets this different code and no data,
    // so it cannot pass for a success.
    return Reply{{"T517T00003000"}};
}

// The data service's settings and flags are globals that outlive a main window, so each test
// starts from cleared ones and clears them again afterwards.
class DataPages : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        historytest::ResetHistoryState();
        g_CentreBusy = false;
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        SetCentreSettings(ServerSettings());
        historytest::ResetHistoryState();
        g_CentreBusy = false;
    }
    // The service's settings as a user applied them before this start.
    void StoreService(const CentreTestServer& server) {
        ServerSettings s;
        s.host = "127.0.0.1";
        s.port = server.PortText();
        s.userName = "operator";
        s.password = "s3cret";
        SetCentreSettings(s);
        ASSERT_TRUE(WriteCentreSettings(m_folder));
        // WriteCentreSettings is given only the folder and takes the values from the global
        // settings, which is why they are set first. Clearing them now means that a later log-in
        // proves the main window read them back from the folder.
        SetCentreSettings(ServerSettings());
    }
    static bool DeviceListShown(M& dlg, int rows) {
        return dlg.DataPages().RecordListPage().DeviceList()->rowCount() == rows;
    }
};

TEST_F(DataPages, DataOpensTheTwoPagesWhoseWorkersStartThere) {
    M& dlg = Open();
    auto* data = dlg.ItemAs<plat::ImageButton>(M::IDC_DATA_BUTTON);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isVisible());
    // Picture 290 is the button at rest and 291 the button while its page is open; 288 is the
    // Config button at rest.
    EXPECT_TRUE(Shows(M::IDC_DATA_BUTTON, 290));
    EXPECT_TRUE(data->HasHoverPicture());
    EXPECT_FALSE(data->toolTip().isEmpty());
    // Nothing of the data pages runs before they are first shown.
    EXPECT_EQ(dlg.PageSheet().PageCount(), 3);
    EXPECT_FALSE(dlg.DataPages().SetupPage().HasWindow());
    EXPECT_FALSE(dlg.DataPages().SetupPage().AlarmThreadRunning());

    dlg.Fire(M::IDC_DATA_BUTTON);
    // The first press adds the host as a fourth page; later presses must find that one again.
    EXPECT_EQ(dlg.PageSheet().PageCount(), 4);
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), M::kDataTab);
    EXPECT_EQ(g_CurrentPage, M::kDataTab);
    EXPECT_TRUE(Shows(M::IDC_DATA_BUTTON, 291));
    EXPECT_TRUE(Shows(M::IDC_CONFIG_BUTTON, 288));
    EXPECT_TRUE(dlg.DataPages().isVisible());
    EXPECT_TRUE(dlg.DataPages().SetupPage().isVisible());
    EXPECT_TRUE(dlg.DataPages().SetupPage().AlarmThreadRunning());
    EXPECT_TRUE(dlg.DataPages().RecordListPage().HasWindow());
    // The host fills the page area, and its pages the host below its two buttons.
    EXPECT_EQ(dlg.DataPages().geometry(), dlg.PageSheet().rect());
    // A sheet that reaches the lower edge has its bottom at height - 1, because QRect counts the
    // last pixel inside. The check allows two pixels less: for a height of 700, 699 is flush and
    // 697 still passes.
    EXPECT_GE(dlg.DataPages().Sheet().geometry().bottom(), dlg.DataPages().height() - 3);

    dlg.Fire(M::IDC_CONFIG_BUTTON);
    EXPECT_TRUE(Shows(M::IDC_DATA_BUTTON, 290));
    dlg.Fire(M::IDC_DATA_BUTTON);
    EXPECT_EQ(dlg.PageSheet().PageCount(), 4) << "one host, made once";
    EXPECT_TRUE(Texts().empty());
}

TEST_F(DataPages, TheServicesLoggersReachThePagesOfTheMainWindow) {
    CentreTestServer server(Answer);
    // Must come before Open, since the stored settings are used at start.
    StoreService(server);
    M& dlg = Open();
    // The stored settings log in at start; the loggers and their types follow.
    ASSERT_TRUE(WaitUntil([] { return g_NetDeviceList.size() == 2 && g_DeviceTypes.count("KelmarA"); }));
    EXPECT_TRUE(g_CentreLoggedIn.load());
    EXPECT_EQ(g_NetDeviceList[1].GSM_NAME, "Far pump");

    dlg.Fire(M::IDC_DATA_BUTTON);
    // The log-in was over before this page was first shown, so the page has to show a result
    // reached earlier.
    EXPECT_EQ(dlg.DataPages().SetupPage().GetItemText(CLiveSortDataDlg::IDC_SERVICE_RESULT),
              "Log in success.");
    EXPECT_EQ(dlg.DataPages().SetupPage().GetItemText(CLiveSortDataDlg::IDC_SERVICE_PORT), server.PortText());
    dlg.DataPages().Fire(CLHDataInfoDlg::IDC_LIST_BUTTON);
    ASSERT_TRUE(DeviceListShown(dlg, 2));
    EXPECT_EQ(dlg.DataPages().RecordListPage().DeviceList()->item(0, 1)->text().toStdString(),
              "Boiler house");

    // Leaving logs out, so the service stops admitting this address.
    dlg.OnExit();
    // The log-out reaches the server on its own time, so the test waits for it to become the last
    // request. The list of requests cannot be empty here, because the log-in is already in it.
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().back() == "T517T00$01:operator,s3cret$"; }));
    EXPECT_FALSE(g_CentreLoggedIn.load());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(DataPages, ServerRunModeIsChosenInTheStartUpDialog) {
    SystemSettings s;
    // 1 is direct run mode and 0 is server run mode, so the dialog opens with direct mode chosen.
    s.RunMode = 1;
    Store(s);
    Open([](plat::Dialog& d) {
        auto& login = static_cast<CLoginDlg&>(d);
        // Direct mode shows 384 when chosen and 383 when not; server mode shows 386 when chosen
        // and 385 when not.
        EXPECT_EQ(login.ShownImage(CLoginDlg::IDC_DIRECT_MODE), 384);
        EXPECT_EQ(login.ShownImage(CLoginDlg::IDC_SERVER_MODE), 385);
        d.Fire(CLoginDlg::IDC_SERVER_MODE);
        EXPECT_EQ(login.ShownImage(CLoginDlg::IDC_DIRECT_MODE), 383);
        EXPECT_EQ(login.ShownImage(CLoginDlg::IDC_SERVER_MODE), 386);
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(g_Settings.RunMode, 0);
    EXPECT_NE(SettingsFile().find("[Run_Mode]\r\ncMode=0\r\n"), std::string::npos);
    for (const char* page : {"ProfilePage_One", "ProfilePage_Two", "ProfilePage_Three"})
        EXPECT_TRUE(plat::DirectoryExists(m_folder + "/Server_Mode/" + page)) << page;

    // Back to direct run mode through the System button; the server tree stays.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        d.Fire(CLoginDlg::IDC_DIRECT_MODE);
        d.Fire(plat::IDOK);
    });
    m_dlg->Fire(M::IDC_SYSTEM_BUTTON);
    EXPECT_EQ(g_Settings.RunMode, 1);
    EXPECT_TRUE(plat::DirectoryExists(m_folder + "/Server_Mode"));
}

TEST_F(DataPages, ServerHistoryNeedsTheLogInNotALink) {
    SystemSettings s;
    s.RunMode = 0;
    s.LinkMode = 0; // passive, and no link runs
    Store(s);
    M& dlg = Open();
    dlg.Fire(M::IDC_HISTORY_BUTTON);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Please login to access the operation."});
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), 0);
    // Set by hand, with no server running: the page asks for this flag alone, not for a link.
    g_CentreLoggedIn = true;
    dlg.Fire(M::IDC_HISTORY_BUTTON);
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), 2);
    // Texts() keeps the earlier message, so a count of one means the second press added none.
    EXPECT_EQ(Texts().size(), 1u);
}

TEST_F(DataPages, ServerHistoryListsTheServicesRecordsOfItsLoggers) {
    CentreTestServer server(Answer);
    StoreService(server);
    SystemSettings s;
    s.RunMode = 0;
    Store(s);
    historytest::WriteText(m_folder + "/Server_Mode/ProfilePage_One/ListingID0.ini",
                           "[DEVICE_ID]\r\n100001=100001\r\n100004=100004\r\n");
    // The window is made before Open so that the history view's message handler is in place before
    // the start-up runs.
    M& dlg = Make(QRect(0, 0, 1366, 768));
    CHistoryDataDlg& history = dlg.HistoryView();
    history.OnMessage(WM_HISTORY_COMMAND, [&history](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
        return history.OnHistoryCommand(w, l);
    });
    Open(LoginOk, QRect(0, 0, 1366, 768));
    ASSERT_TRUE(WaitUntil([] { return g_NetDeviceList.size() == 2 && g_DeviceTypes.count("KelmarA"); }));
    // Chosen before the History button is pressed, so that the page opens as a list.
    ProfileDisplayModes[0] = CHistoryDataDlg::ModeListing;
    dlg.Fire(M::IDC_HISTORY_BUTTON);
    ASSERT_EQ(dlg.PageSheet().GetCurSel(), 2);
    ASSERT_EQ(history.List()->columnCount(), 55);

    // A range longer than direct mode's three days, reaching into the future; whole minutes.
    const std::time_t now = std::time(nullptr) - std::time(nullptr) % 60;
    const std::time_t from = now - 7 * 86400;
    const std::time_t to = now + 3600;
    m_prompts->modalScripts.push_back(historytest::PickRange(from, to));
    history.Fire(CHistoryDataDlg::IDC_QUERY);
    ASSERT_TRUE(WaitUntil([] { return HistoryDownloadIdle.load(); }));
    EXPECT_TRUE(Texts().empty());

    // One values request for both loggers, with the six record fields and the listed channels.
    const std::string mask = std::string(6, '1') + std::string(15, '1') + std::string(14, '0') +
                             std::string(7, '1') + std::string(10, '0') + std::string(17, '1') +
                             std::string(12, '0') + std::string(5, '1') + std::string(4, '0');
    const std::string range = historytest::Digits14(from) + "," + historytest::Digits14(to);
    // The mask has 90 digits, 50 of them ones: 6 record fields and 15 + 7 + 17 + 5 channels. The
    // zeros after each channel group stand for channels the list does not show.
    EXPECT_EQ(server.Requests().back(), "T517T21$02031:100001|100004," + mask + "," + range + "$");
    const auto rows = historytest::Rows(history.List());
    ASSERT_GE(rows.size(), 1u);
    // Both loggers were asked for, but Answer returns a record of 100004 only, so it comes first.
    EXPECT_EQ(rows[0][2], "100004");
    EXPECT_EQ(rows[0][3], "Far pump") << "named from the service's list";
    EXPECT_EQ(rows[0][6], "05-03-2026 10:00:00");
    // The value sent as A01, not the 1.5 sent as A00.
    EXPECT_EQ(rows[0][9], "72.5");
    EXPECT_EQ(g_CentreBusy.load(), false);
}

} // namespace
