// End to end, with nothing faked between the pieces: the logger simulator's loggers send their
// frames to a headless Tollmere (its daily log, its store and its data service, a process of
// its own), and Corvane, on a real X server, logs in on its "Data" page, lists the centre's
// loggers, queries a range on the record list page and shows exactly the records that were
// sent, exports them to a workbook that a spreadsheet reader (openpyxl) reads back cell by
// cell; its history view in server run mode draws a logger's values; and a timed export of
// 30 minutes, run on a shifted clock, writes and mails its workbook to a real SMTP server.
#include "MainWindowTestSupport.h"

#include "../history/HistoryTestSupport.h"
#include "client/dataservice/DataServiceGlobals.h"
#include "client/dataservice/ServerSettings.h"
#include "client/records/ExportBuffer.h"
#include "client/records/PointLists.h"
#include "platform/mail/SmtpTestServer.h"
#include "platform/system/LocalTime.h"
#include "shared/protocol/FrameRecords.h"
#include "support/ChildProcess.h"
#include "support/OpenpyxlWorkbook.h"
#include "support/ReferencePicture.h"
#include "support/XvfbScreen.h"
#include "tools/loggersim/NetSimulator.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTableWidget>
#include <QTimeEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <optional>

namespace {

// The X server, there before the test program makes its application.
xvfb::Server g_Screen(1366, 768);

using namespace mainwindowtest;
using S = CLiveSortDataDlg;
using R = CHistorySortDataDlg;

const char* const kPassword = "demo pass";

// One frame a logger sent: when (its "TM:") and what.
struct Sent {
    std::string id;
    std::time_t time = 0;
    loggersim::LoggerReading reading;
};

std::string Fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Readings that change from frame to frame.
loggersim::LoggerReading ReadingOf(int logger, int k) {
    loggersim::LoggerReading r;
    r.analog = {Fixed(10.0 + logger * 20 + k * 1.5, 1), Fixed(50.0 - k * 0.25, 2)};
    r.pulse = {std::to_string(100 + k * 7)};
    r.digital = k % 2 ? "10" : "01";
    r.relays = k % 3 ? "0101" : "1000";
    return r;
}

// What a channel of a sent frame reads in the records form: the reading, or empty.
std::string Channel(const Sent& s, char letter, int n) {
    const auto& r = s.reading;
    switch (letter) {
    case 'A':
        return n >= 1 && n <= static_cast<int>(r.analog.size()) ? r.analog[static_cast<std::size_t>(n - 1)]
                                                                : "";
    case 'P':
        return n >= 1 && n <= static_cast<int>(r.pulse.size()) ? r.pulse[static_cast<std::size_t>(n - 1)]
                                                               : "";
    case 'K':
        return n >= 1 && n <= static_cast<int>(r.digital.size())
                   ? r.digital.substr(static_cast<std::size_t>(n - 1), 1)
                   : "";
    default:
        return n >= 1 && n <= static_cast<int>(r.relays.size())
                   ? r.relays.substr(static_cast<std::size_t>(n - 1), 1)
                   : "";
    }
}

std::string OrNull(const std::string& s) {
    return s.empty() ? "null" : s;
}

// The Tollmere program in a folder of its own, with an account and the loggers' names, run
// headless on free ports; stopped with SIGTERM at the end.
class Centre {
public:
    explicit Centre(const std::string& folder) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        m_program = folder + "/Tollmere";
        std::filesystem::copy_file(std::string(CORVANE_BIN_DIR) + "/Tollmere", m_program,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string add = "printf '%s\\n' '" + std::string(kPassword) + "' | '" + m_program +
                                "' --add-user operator >/dev/null 2>&1";
        m_accountMade = std::system(add.c_str()) == 0;
        plat::WriteFileAtomic(folder + "/Devices.ini", "[100001]\r\nName=Boiler house\r\nType=Kelmar\r\n"
                                                       "[100002]\r\nName=Cold store\r\nType=Kelmar\r\n");
        m_loggerPort = FreeTcpPort();
        m_dataPort = FreeTcpPort();
        m_process = std::make_unique<ChildProcess>(
            m_program,
            std::vector<std::string>{"--headless", "--port", std::to_string(m_loggerPort), "--data-port",
                                     std::to_string(m_dataPort), "--log-folder", folder + "/DataLog"},
            std::vector<std::string>{"DISPLAY"});
        m_ready = !m_process->WaitForLine("data service: listening on port").empty();
    }
    ~Centre() {
        m_process->Signal(SIGTERM);
        m_process->Wait(60000);
    }
    bool Ready() const { return m_accountMade && m_ready; }
    std::string Lines() const { return Join(m_process->Lines()); }
    uint16_t LoggerPort() const { return m_loggerPort; }
    uint16_t DataPort() const { return m_dataPort; }
    ChildProcess& Process() { return *m_process; }

private:
    static std::string Join(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += "  " + l + "\n";
        return text;
    }
    std::string m_folder, m_program;
    bool m_accountMade = false, m_ready = false;
    uint16_t m_loggerPort = 0, m_dataPort = 0;
    std::unique_ptr<ChildProcess> m_process;
};

class DataCentreEndToEnd : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_FALSE(g_Screen.Display().empty()) << "Xvfb did not start (scripts/install-deps)";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        historytest::ResetHistoryState();
        g_CentreBusy = false;
        m_began = std::time(nullptr);
        // Two hours ago, on a whole minute: one frame a minute after it.
        m_base = std::time(nullptr) - 7200;
        m_base -= m_base % 60;
    }
    void TearDown() override {
        m_sim.reset();
        MainWindowTest::TearDown();
        SetCentreSettings(ServerSettings());
        historytest::ResetHistoryState();
    }

    // Loggers 100001 and 100002 send `count` live frames each to `port` over TCP, one a minute
    // apart in their "TM:", each answered before the next goes.
    void SendFrames(uint16_t port, int count) {
        std::vector<loggersim::NetLogger> loggers;
        for (const char* id : {"100001", "100002"}) {
            loggersim::NetLogger logger;
            logger.deviceId = id;
            logger.passive = loggersim::NetProtocol::Tcp;
            logger.targetPort = port;
            logger.uploadIntervalMs = 0;
            logger.reading = ReadingOf(0, 0);
            loggers.push_back(logger);
        }
        m_sim = std::make_unique<loggersim::NetSimulator>(loggers);
        m_sim->SetClock([this] {
            std::lock_guard lock(m_clockMutex);
            return historytest::FrameTimeOf(m_frameTime);
        });
        std::string error;
        ASSERT_TRUE(m_sim->Start(&error)) << error;
        for (int k = 0; k < count; ++k)
            for (int logger = 0; logger < 2; ++logger) {
                const std::string id = logger == 0 ? "100001" : "100002";
                const Sent sent{id, m_base + k * 60, ReadingOf(logger, k)};
                {
                    std::lock_guard lock(m_clockMutex);
                    m_frameTime = sent.time;
                }
                m_sim->SetReading(id, sent.reading);
                m_sim->UploadNow(id);
                // Served meanwhile: Corvane's link reads a logger again once its window took the
                // last frame.
                ASSERT_TRUE(ProcessUntil(
                    [&] { return m_sim->Stats(id).acksReceived >= static_cast<uint64_t>(k + 1); }, 60000))
                    << id << " frame " << k << " was not answered";
                m_sent.push_back(sent);
            }
    }
    std::vector<Sent> SentBy(const std::string& id) const {
        std::vector<Sent> of;
        for (const Sent& s : m_sent)
            if (s.id == id)
                of.push_back(s);
        return of;
    }
    // Corvane with its settings, on the X server's screen, as the program starts it.
    M& StartCorvane(int runMode, int linkMode = 0) {
        SystemSettings s;
        s.RunMode = runMode;
        s.LinkMode = linkMode;
        Store(s);
        M& dlg = Make(QRect(0, 0, 1366, 768));
        LiveViewTakesItsMessages(dlg);
        CHistoryDataDlg& history = dlg.HistoryView();
        history.OnMessage(WM_HISTORY_COMMAND, [&history](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
            return history.OnHistoryCommand(w, l);
        });
        Open(LoginOk, QRect(0, 0, 1366, 768));
        dlg.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg, 60000));
        return dlg;
    }
    static bool Press(plat::Window& window, int id) {
        QCoreApplication::processEvents();
        QWidget* control = window.Item(id);
        if (!control || !control->isVisible())
            return false;
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        return true;
    }
    // The log-in on the Data page, typed as a person types it.
    void LogInOnTheDataPage(M& dlg, const Centre& centre) {
        ASSERT_TRUE(Press(dlg, M::IDC_DATA_BUTTON));
        S& setup = dlg.DataPages().SetupPage();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup, 60000));
        setup.SetItemText(S::IDC_SERVICE_HOST, "127.0.0.1");
        setup.SetItemText(S::IDC_SERVICE_PORT, std::to_string(centre.DataPort()));
        setup.SetItemText(S::IDC_SERVICE_USER, "operator");
        setup.SetItemText(S::IDC_SERVICE_PASSWORD, kPassword);
        ASSERT_TRUE(Press(setup, S::IDC_SERVICE_LOGIN));
        ASSERT_TRUE(
            WaitUntil([&] { return setup.GetItemText(S::IDC_SERVICE_RESULT) != "Logging in ..."; }, 60000));
        ASSERT_EQ(setup.GetItemText(S::IDC_SERVICE_RESULT), "Log in success.");
    }

    std::unique_ptr<loggersim::NetSimulator> m_sim;
    std::mutex m_clockMutex;
    std::time_t m_frameTime = 0;
    std::time_t m_began = 0;
    std::time_t m_base = 0;
    std::vector<Sent> m_sent;
};

// The columns of the record list, as the page shows a sent frame.
std::vector<std::string> ListedRow(const Sent& s) {
    std::vector<std::string> row = {"STA", DeviceDisplayCode("001"), s.id, "null",
                                    plat::FormatLocalTime("%d-%m-%Y %H:%M:%S", s.time)};
    row.push_back(""); // the arrival time, compared apart
    const std::pair<char, int> groups[] = {{'A', 15}, {'P', 7}, {'K', 17}, {'O', 5}};
    for (const auto& [letter, count] : groups)
        for (int n = 0; n < count; ++n)
            row.push_back(OrNull(Channel(s, letter, n)));
    return row;
}

TEST_F(DataCentreEndToEnd, TheRecordListShowsAndExportsExactlyWhatTheLoggersSent) {
    Centre centre(m_folder + "/centre");
    ASSERT_TRUE(centre.Ready()) << centre.Lines();
    constexpr int kFrames = 6;
    SendFrames(centre.LoggerPort(), kFrames);
    M& dlg = StartCorvane(0);
    LogInOnTheDataPage(dlg, centre);

    // The centre's loggers, named as its Devices.ini names them.
    CLHDataInfoDlg& host = dlg.DataPages();
    ASSERT_TRUE(Press(host, CLHDataInfoDlg::IDC_LIST_BUTTON));
    R& list = host.RecordListPage();
    ASSERT_TRUE(WaitUntil([&] { return list.DeviceList()->rowCount() == 2; }, 60000));
    EXPECT_EQ(list.DeviceList()->item(0, 0)->text().toStdString(), "100001");
    EXPECT_EQ(list.DeviceList()->item(0, 1)->text().toStdString(), "Boiler house");
    EXPECT_EQ(list.DeviceList()->item(1, 2)->text().toStdString(), "Kelmar");

    // The range of the frames, chosen as a person chooses it, for the first logger.
    const std::time_t last = m_base + (kFrames - 1) * 60;
    const QDateTime from = QDateTime::fromSecsSinceEpoch(m_base - 60);
    const QDateTime to = QDateTime::fromSecsSinceEpoch(last + 60);
    list.ItemAs<QDateEdit>(R::IDC_START_DATE)->setDate(from.date());
    list.ItemAs<QTimeEdit>(R::IDC_START_TIME)->setTime(from.time());
    list.ItemAs<QDateEdit>(R::IDC_END_DATE)->setDate(to.date());
    list.ItemAs<QTimeEdit>(R::IDC_END_TIME)->setTime(to.time());
    QTableWidget* devices = list.DeviceList();
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, {},
                      devices->visualItemRect(devices->item(0, 0)).center());
    ASSERT_EQ(devices->selectionModel()->selectedRows().size(), 1);

    // The store is filled from the log off the connections' threads: the page asks until the
    // records are there.
    const std::vector<Sent> expected = SentBy("100001");
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (list.QueryRunning())
                return false;
            if (list.RecordList()->rowCount() == kFrames)
                return true;
            Press(list, R::IDC_QUERY);
            return false;
        },
        120000))
        << list.GetItemText(R::IDC_TIP) << "\n"
        << centre.Lines();
    ASSERT_TRUE(WaitUntil([&] { return !list.QueryRunning(); }));
    EXPECT_EQ(list.GetItemText(R::IDC_TIP), "Query Success .");
    EXPECT_TRUE(Texts().empty());

    for (int r = 0; r < kFrames; ++r) {
        SCOPED_TRACE(r);
        std::vector<std::string> shown;
        for (int c = 0; c < list.RecordList()->columnCount(); ++c) {
            const QTableWidgetItem* item = list.RecordList()->item(r, c);
            shown.push_back(item ? item->text().toStdString() : "");
        }
        const std::string arrival = shown[5];
        shown[5].clear();
        EXPECT_EQ(shown, ListedRow(expected[static_cast<std::size_t>(r)]));
        // When the centre took it: after the test began, and not after now.
        const QDateTime took = QDateTime::fromString(QString::fromStdString(arrival), "dd-MM-yyyy HH:mm:ss");
        ASSERT_TRUE(took.isValid()) << arrival;
        EXPECT_GE(took.toSecsSinceEpoch(), m_began - 1) << arrival;
        EXPECT_LE(took.toSecsSinceEpoch(), std::time(nullptr)) << arrival;
    }

    // Export, into a folder chosen in the folder browser; the workbook read by a spreadsheet
    // reader of its own.
    const std::string folder = m_folder + "/export";
    std::filesystem::create_directories(folder);
    m_prompts->fileAnswers.push_back(folder);
    ASSERT_TRUE(Press(list, R::IDC_EXPORT));
    EXPECT_EQ(list.GetItemText(R::IDC_TIP), "exported successfully.");
    const std::string start = plat::FormatLocalTime("%Y%m%d%H%M00", m_base - 60);
    const std::string end = plat::FormatLocalTime("%Y%m%d%H%M00", last + 60);
    const std::string path = folder + "/100001_" + start + "_" + end + ".xlsx";
    std::vector<OpenpyxlSheet> sheets;
    std::string error;
    ASSERT_TRUE(ReadWorkbookWithOpenpyxl(path, sheets, error)) << error;
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "TarvexXHistorydata");
    const auto& rows = sheets[0].rows;
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kFrames + 1));
    std::vector<std::string> header = {"Header",  "Device ID",   "Device Name", "Device Type",
                                       "Voltage", "Upload Time", "Arrival Time"};
    const std::pair<char, int> groups[] = {{'A', 15}, {'P', 7}, {'K', 17}, {'O', 5}};
    for (const auto& [letter, count] : groups)
        for (int n = 0; n < count; ++n)
            header.push_back(std::string(1, letter) + (n < 10 ? "0" : "") + std::to_string(n));
    ASSERT_EQ(rows[0].size(), header.size());
    for (std::size_t c = 0; c < header.size(); ++c)
        EXPECT_EQ(rows[0][c].text, header[c]) << c;
    for (int r = 0; r < kFrames; ++r) {
        SCOPED_TRACE(r);
        const Sent& s = expected[static_cast<std::size_t>(r)];
        const auto& cells = rows[static_cast<std::size_t>(r + 1)];
        ASSERT_EQ(cells.size(), header.size());
        std::vector<std::string> want = {"STA",          s.id,
                                         "Boiler house", "Kelmar",
                                         "null",         plat::FormatLocalTime("%Y-%m-%d %H:%M:%S", s.time)};
        want.push_back(cells[6].text); // the arrival time: as the list showed it, below
        for (const auto& [letter, count] : groups)
            for (int n = 0; n < count; ++n)
                want.push_back(OrNull(Channel(s, letter, n)));
        for (std::size_t c = 0; c < want.size(); ++c) {
            EXPECT_EQ(cells[c].text, want[c]) << header[c];
            EXPECT_EQ(cells[c].kind, "s") << header[c] << ": every value is text in its cell";
        }
        EXPECT_EQ(R::DayMonthYear(cells[6].text), list.RecordList()->item(r, 5)->text().toStdString());
    }
}

TEST_F(DataCentreEndToEnd, ServerRunModesHistoryDrawsTheLoggersValues) {
    Centre centre(m_folder + "/centre");
    ASSERT_TRUE(centre.Ready()) << centre.Lines();
    constexpr int kFrames = 8;
    SendFrames(centre.LoggerPort(), kFrames);
    // Profile 1 of page profile 1 in server run mode: one pane of the first logger's A01.
    const std::string page = m_folder + "/Server_Mode/ProfilePage_One";
    historytest::WriteText(page + "/ChartMode.ini", "[Mode0]\r\nChart_Mode=0\r\n");
    historytest::WriteText(page + "/ChartSetup.ini", "[PageStyle]\r\nPage0=1\r\n");
    historytest::WriteText(page + "/ChartFolder0/Chart0.ini",
                           "[Device]\r\nID=100001\r\nName=Boiler house\r\nType=\r\n[Channel]\r\nID=A01\r\n"
                           "Name=Flow temp\r\n[Color]\r\nChannelColor=050205050\r\nH-AlarmColor=250000000\r\n"
                           "L-AlarmColor=051107225\r\n[Y-Rangle]\r\nMaxRange=60\r\nMinRange=0\r\n"
                           "[Chart-Style]\r\nStyle=101\r\n[Alarm-Time]\r\nTime=0\r\n[Alarm-Limit]\r\n"
                           "Hight=100\r\nLow=-100\r\n[ChannelEx]\r\nIDEx=NULL\r\nNameEx=NULL\r\n");
    // The settings applied at an earlier start log in by themselves.
    ServerSettings service;
    service.host = "127.0.0.1";
    service.port = std::to_string(centre.DataPort());
    service.userName = "operator";
    service.password = kPassword;
    SetCentreSettings(service);
    ASSERT_TRUE(WriteCentreSettings(m_folder));
    SetCentreSettings(ServerSettings());

    M& dlg = StartCorvane(0);
    ASSERT_TRUE(WaitUntil([] { return g_CentreLoggedIn.load() && g_NetDeviceList.size() == 2; }, 60000))
        << centre.Lines();
    ASSERT_TRUE(Press(dlg, M::IDC_HISTORY_BUTTON));
    ASSERT_EQ(dlg.PageSheet().GetCurSel(), 2) << ::testing::PrintToString(Texts());
    CHistoryDataDlg& history = dlg.HistoryView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&history, 60000));
    ASSERT_EQ(ProfileDisplayModes[0], CHistoryDataDlg::ModeSplit);
    const QRect pane = history.Pane(0).m_paneRect.ToQRect();
    const QRgb line = qRgb(50, 205, 50);
    auto lineMarks = [&] {
        history.repaint();
        const QImage shot = history.grab(pane).toImage();
        int marks = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                marks += (shot.pixel(x, y) & 0xFFFFFF) == (line & 0xFFFFFF);
        return marks;
    };
    EXPECT_EQ(lineMarks(), 0) << "nothing drawn before the query";

    const std::time_t last = m_base + (kFrames - 1) * 60;
    // Until the store holds them all, the pane shows what it holds: queried again until all.
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!HistoryDownloadIdle.load())
                return false;
            if (HistoryPaneData[0][0].size() == static_cast<std::size_t>(kFrames))
                return true;
            m_prompts->modalScripts.push_back(historytest::PickRange(m_base - 60, last + 60));
            Press(history, CHistoryDataDlg::IDC_QUERY);
            return false;
        },
        120000))
        << ::testing::PrintToString(Texts()) << "\n"
        << centre.Lines();
    EXPECT_TRUE(Texts().empty());
    const std::vector<Sent> expected = SentBy("100001");
    std::size_t k = 0;
    for (const TimeData& point : HistoryPaneData[0][0]) {
        EXPECT_EQ(point.m_value, expected[k].reading.analog[0]);
        EXPECT_EQ(point.m_time, plat::FormatLocalTime("%Y-%m-%d %H:%M:%S", expected[k].time));
        ++k;
    }
    ASSERT_TRUE(WaitUntil([&] { return lineMarks() > 20; }, 30000)) << "the values are drawn";
    const QPixmap shot = dlg.grab();
    shot.save(QString::fromStdString(TestOutputFolder() + "/server_history.png"));
}

TEST_F(DataCentreEndToEnd, ATimedExportOfThirtyMinutesMailsItsWorkbook) {
    // Where the SMTP server's script is, whatever path the compiler gave this file.
    setenv("CORVANE_SOURCE_DIR", CORVANE_SOURCE_DIR, 0);
    if (!mailtest::HaveAiosmtpd())
        GTEST_FAIL() << "python3-aiosmtpd is not installed (scripts/install-deps)";
    mailtest::SmtpServer smtp;
    std::string error;
    ASSERT_TRUE(smtp.Start({}, error)) << error;
    // Direct run mode: the loggers send to Corvane's passive link, whose records the timed export
    // collects.
    const uint16_t port = FreeTcpPort();
    AddToBook("100001", "471302", 0);
    AddToBook("100002", "471302", 0);
    M& dlg = StartCorvane(1, 0);
    ConnectPassive(port);
    ASSERT_TRUE(ProcessUntil([] { return g_PassiveLinkRunning.load(); }, 60000));

    ASSERT_TRUE(Press(dlg, M::IDC_DATA_BUTTON));
    S& setup = dlg.DataPages().SetupPage();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup, 60000));
    // The page's clock stands three seconds before 10:30 until the export is set, however long
    // the steps before take on a loaded machine; from then on the real clock moves it on, counted
    // from the middle of its second, so that the first boundary's timer, which may fire a little
    // early, finds 10:30 and not 10:29:59.
    std::mutex clockMutex;
    const std::tm today = plat::LocalTime(std::time(nullptr));
    std::tm at = today;
    at.tm_hour = 10;
    at.tm_min = 29;
    at.tm_sec = 57;
    std::time_t pageTime = std::mktime(&at);
    std::optional<std::chrono::steady_clock::time_point> runningSince;
    setup.SetClock([&] {
        std::lock_guard lock(clockMutex);
        using namespace std::chrono;
        const auto ran =
            runningSince
                ? duration_cast<seconds>(steady_clock::now() - *runningSince + milliseconds(500)).count()
                : 0;
        return plat::LocalTime(pageTime + static_cast<std::time_t>(ran));
    });
    // The data recipients and the mail server, as typed.
    setup.SetItemText(S::IDC_ADDRESS, "office@mail.test");
    setup.SetItemText(S::IDC_DESCRIPTION, "Office");
    ASSERT_TRUE(Press(setup, S::IDC_RECIPIENT_ADD));
    setup.SetItemText(S::IDC_SENDER_ADDRESS, "corvane@mail.test");
    setup.SetItemText(S::IDC_SERVER, "127.0.0.1");
    setup.SetItemText(S::IDC_PORT, std::to_string(smtp.Port()));
    setup.SetItemText(S::IDC_PASSWORD, "unused");
    setup.ItemAs<QComboBox>(S::IDC_METHOD)->setCurrentIndex(0); // "No Login"
    ASSERT_TRUE(Press(setup, S::IDC_SERVER_SAVE));
    EXPECT_EQ(setup.GetItemText(S::IDC_SERVER_RESULT), "Save E-mail success.");
    const std::string folder = m_folder + "/reports";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(Press(setup, S::IDC_INTERVAL_30MIN));
    setup.SetItemText(S::IDC_EXPORT_PATH, folder);
    QTest::mouseClick(setup.Item(S::IDC_EXPORT_AND_MAIL), Qt::LeftButton, {}, QPoint(7, 7));
    ASSERT_TRUE(setup.IsChecked(S::IDC_EXPORT_AND_MAIL));
    ASSERT_TRUE(Press(setup, S::IDC_EXPORT_SET));
    EXPECT_EQ(setup.GetItemText(S::IDC_EXPORT_RESULT),
              "Waiting for 3 Second after began to store the data...");
    {
        std::lock_guard lock(clockMutex);
        runningSince = std::chrono::steady_clock::now();
    }
    // The page's timers run on the event loop.
    ASSERT_TRUE(ProcessUntil([&] { return ExportCollecting.load(); }, 60000));
    EXPECT_EQ(setup.GetItemText(S::IDC_EXPORT_RESULT), "Data is being stored and send e-mail...");

    constexpr int kFrames = 4;
    SendFrames(port, kFrames);
    // The records reach the buffer through the live view's intake, on the UI thread.
    ASSERT_TRUE(ProcessUntil(
        [&] {
            std::string bytes;
            plat::ReadFile(ExportBufferPath(1800), bytes);
            return std::count(bytes.begin(), bytes.end(), '\n') == 2 * kFrames;
        },
        60000));
    // Half an hour on: the boundary of 11:00 ends the period.
    {
        std::lock_guard lock(clockMutex);
        pageTime += 30 * 60;
    }
    ASSERT_TRUE(ProcessUntil([&] { return smtp.Messages().size() == 1; }, 120000))
        << setup.GetItemText(S::IDC_EXPORT_RESULT);
    const QJsonObject message = smtp.Messages()[0];
    const std::string stamp = plat::FormatTime("%Y-%m-%d", today) + "-10-30";
    EXPECT_EQ(mailtest::Header(message, "Subject"), stamp);
    EXPECT_NE(mailtest::Header(message, "To").find("office@mail.test"), std::string::npos);
    std::string workbook;
    for (const QJsonValue& part : message.value("parts").toArray())
        if (mailtest::Str(part.toObject().value("filename")) == stamp + ".xlsx")
            workbook = mailtest::Bytes(part.toObject().value("data"));
    ASSERT_FALSE(workbook.empty()) << "the workbook is attached";
    const std::string mailed = m_folder + "/mailed.xlsx";
    ASSERT_TRUE(plat::WriteFileAtomic(mailed, workbook));
    std::string onDisk;
    ASSERT_TRUE(plat::ReadFile(folder + "/" + stamp + ".xlsx", onDisk));
    EXPECT_EQ(onDisk, workbook) << "the workbook mailed is the one written";

    std::vector<OpenpyxlSheet> sheets;
    ASSERT_TRUE(ReadWorkbookWithOpenpyxl(mailed, sheets, error)) << error;
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "TimingData");
    const auto& rows = sheets[0].rows;
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(2 * kFrames + 1));
    EXPECT_EQ(rows[0].size(), 54u);
    for (std::size_t r = 0; r < m_sent.size(); ++r) {
        SCOPED_TRACE(r);
        const Sent& s = m_sent[r];
        const auto& cells = rows[r + 1];
        ASSERT_EQ(cells.size(), 54u);
        EXPECT_EQ(cells[0].text, "STA");
        EXPECT_EQ(cells[1].text, s.id);
        EXPECT_EQ(cells[4].text, "null");
        EXPECT_EQ(cells[5].text, plat::FormatLocalTime("%H:%M:%S", s.time));
        // The readings the frame carried, under A01, A02 and P01.
        EXPECT_EQ(cells[8].text, Channel(s, 'A', 1));
        EXPECT_EQ(cells[9].text, Channel(s, 'A', 2));
        EXPECT_EQ(cells[23].text, Channel(s, 'P', 1));
    }
}

} // namespace
