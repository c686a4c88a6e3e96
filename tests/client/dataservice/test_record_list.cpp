// The record list page and its host: a query runs count-then-records through the main
// window's data-service side against a loopback service, the records are listed with their
// rules, and exported to a workbook.
#include "CentreTestServer.h"

#include "client/dataservice/CCentreService.h"
#include "client/dataservice/CHistorySortDataDlg.h"
#include "client/dataservice/CLHDataInfoDlg.h"
#include "client/dataservice/DataServiceGlobals.h"
#include "client/dataservice/XlsxWorkbook.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/ClientFixture.h"
#include "support/Wait.h"

#include <QDateEdit>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

using centretest::CentreTestServer;
using centretest::Reply;
using P = CHistorySortDataDlg;

// Two records with deliberate edge cases. The first carries 99999 in A03, which keeps it out of
// the list. The second has a digital value with a trailing letter (K00), a lone semicolon (K05)
// and many absent channels, which show as "null".
const char* const kRecords =
    "<GSM_DATA>"
    "<GSM_DATA HEADER=\"STA\" CLIENTCODE=\"C1\" GSM_ID=\"000123\" VOLTAGE=\"\" UPLOADTIME=\"2024-05-06 "
    "10:00:00\" "
    "ARRIVALTIME=\"2024-05-06 10:00:02\" A00=\"1.5\" A03=\"99999\"/>"
    "<GSM_DATA HEADER=\"STH\" CLIENTCODE=\"C1\" GSM_ID=\"000123\" VOLTAGE=\"12.1\" UPLOADTIME=\"2024-05-06 "
    "10:05:00\" "
    "ARRIVALTIME=\"2024-05-06 10:05:01\" A00=\"2.5\" K00=\"1x\" K05=\";\" P06=\"7\" O04=\"0\"/>"
    "</GSM_DATA>";

// Drives the page together with a real CCentreService. m_main is declared before m_service and
// m_page because the service is constructed on it and the page is pointed at it, so it must
// outlive both.
class RecordList : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // The device list must be in place before Create, since the page fills its own list from
        // it. The two types differ because the Tarvex-L name changes how digital inputs are
        // placed.
        g_NetDeviceList = {{"000123", "Pump", "Tarvex-S"}, {"000124", "Tank", "Tarvex-L"}};
        g_CentreBusy = false;
        g_CentreRecordCount = -1;
        m_service = std::make_unique<CCentreService>(m_main);
        m_page = std::make_unique<P>();
        m_page->SetMainWindow(&m_main);
        m_page->SetQueryPollForTest(20);
        // The service gets a plain pointer; the fixture keeps ownership. The callback lets the
        // service ask whether the page has a window at that moment.
        m_service->SetRecordListPage(m_page.get(), [this] { return m_page->HasWindow(); });
        m_page->Create(nullptr);
        m_page->show();
    }
    // Page and service are released here, before the device list is cleared and the base fixture
    // is torn down, so neither works on globals that have already been reset.
    void TearDown() override {
        m_page.reset();
        m_service.reset();
        g_NetDeviceList.clear();
        g_CentreBusy = false;
        ClientFixture::TearDown();
    }
    // Both times are midnight, so equal dates give start equal to end, which the page refuses,
    // while 6 to 7 May gives a period of exactly 24 hours.
    void Range(const QDate& from, const QDate& to) {
        m_page->ItemAs<QDateEdit>(P::IDC_START_DATE)->setDate(from);
        m_page->ItemAs<QTimeEdit>(P::IDC_START_TIME)->setTime(QTime(0, 0, 0));
        m_page->ItemAs<QDateEdit>(P::IDC_END_DATE)->setDate(to);
        m_page->ItemAs<QTimeEdit>(P::IDC_END_TIME)->setTime(QTime(0, 0, 0));
    }
    // Rows follow g_NetDeviceList as set in SetUp: row 0 is 000123, row 1 is 000124.
    void SelectDevice(int row) { m_page->DeviceList()->selectRow(row); }
    // Must run before Query is fired, because the request goes to the host and port held by the
    // client.
    void UseServer(const CentreTestServer& server) {
        m_service->Client().m_host = "127.0.0.1";
        m_service->Client().m_port = server.PortText();
    }
    // A cell without an item reads as an empty string, so it can be told apart from the text
    // "null" that the page writes for an absent value.
    std::string Cell(int row, int column) {
        auto* item = m_page->RecordList()->item(row, column);
        return item ? item->text().toStdString() : "";
    }
    // Tells the two requests apart by "2011:", which the count request contains. Any other request
    // gets kRecords whatever the count was, so a test may announce 1 and still receive two
    // records.
    static Reply Answer(const std::string& request, int count) {
        if (request.find("2011:") != std::string::npos)
            return Reply{{"T517T00000001",
                          "<GSM_DATA><GSM_DATA DataCount=\"" + std::to_string(count) + "\"/></GSM_DATA>"}};
        return Reply{{"T517T00000001", kRecords}};
    }

    plat::ScriptedPrompts m_prompts;
    plat::Window m_main;
    std::unique_ptr<CCentreService> m_service;
    std::unique_ptr<P> m_page;
};

// The order of the three texts shows the order of the checks. No device is selected throughout,
// yet the protocol is reported first, then the period, and the missing device last.
TEST_F(RecordList, InputErrorsAreShownAndStartNothing) {
    EXPECT_EQ(m_page->DeviceList()->rowCount(), 2) << "the device list is shown with the page";
    m_page->SetChecked(P::IDC_NET, false);
    m_page->Fire(P::IDC_QUERY);
    Range(QDate(2024, 5, 6), QDate(2024, 5, 6));
    m_page->SetChecked(P::IDC_SMS, true);
    m_page->Fire(P::IDC_QUERY);
    Range(QDate(2024, 5, 6), QDate(2024, 5, 7));
    m_page->Fire(P::IDC_QUERY);
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"Data Upload Protocol Error.", "Error! Start Time >= End Time.",
                                        "Error ! Device id is empty !"}));
    EXPECT_FALSE(g_CentreBusy.load());
    // With nothing queried yet, the export stops with a tip instead of asking for a folder.
    m_page->Fire(P::IDC_EXPORT);
    EXPECT_EQ(m_page->GetItemText(P::IDC_TIP), "Please query the data.");
}

TEST_F(RecordList, AQueryCountsThenListsTheRecords) {
    CentreTestServer server([](const std::string& request) { return Answer(request, 2); });
    UseServer(server);
    Range(QDate(2024, 5, 6), QDate(2024, 5, 7));
    SelectDevice(0);
    m_page->Fire(P::IDC_QUERY);
    ASSERT_TRUE(WaitUntil([&] { return !m_page->QueryRunning(); }));
    // The size is asserted first because the next checks index into the vector.
    ASSERT_EQ(server.Requests().size(), 2u);
    // The count request carries 90 zeros where the records request carries RecordsMask(), which
    // must have the same length. The period is written as digits without separators, so midnight
    // on 6 May 2024 becomes 20240506000000.
    EXPECT_EQ(server.Requests()[0],
              "T517T21$02011:000123," + std::string(90, '0') + ",20240506000000,20240507000000$");
    EXPECT_EQ(server.Requests()[1],
              "T517T01$02001:000123," + P::RecordsMask() + ",20240506000000,20240507000000$");
    EXPECT_EQ(P::RecordsMask().size(), 90u);
    EXPECT_EQ(m_page->GetItemText(P::IDC_TIP), "Query Success .");
    EXPECT_FALSE(g_CentreBusy.load());

    ASSERT_EQ(m_page->RecordList()->rowCount(), 1) << "the record with 99999 is not listed";
    // Six leading columns are followed by A00 to A14 (6 to 20), P00 to P06 (21 to 27), K00 to K16
    // (28 to 44) and O00 to O04 (45 to 49). The column numbers checked below follow from this: P06
    // is 21 + 6 = 27.
    EXPECT_EQ(m_page->RecordList()->columnCount(), 50);
    EXPECT_EQ(Cell(0, 0), "STH");
    EXPECT_EQ(Cell(0, 3), "12.1");
    // The list turns the received 2024-05-06 into day-month-year order; the export further down
    // keeps the received form.
    EXPECT_EQ(Cell(0, 4), "06-05-2024 10:05:00");
    EXPECT_EQ(Cell(0, 6), "2.5");
    EXPECT_EQ(Cell(0, 7), "null");
    EXPECT_EQ(Cell(0, 27), "7");
    EXPECT_EQ(Cell(0, 28), "1") << "a digital value keeps its first character";
    EXPECT_EQ(Cell(0, 33), "null") << "\";\" alone is empty";
    EXPECT_EQ(Cell(0, 49), "0");

    const std::string folder = m_program->File("export");
    plat::CreateDirectory(folder);
    // The answer must be queued before Export is fired, since the page takes its folder from the
    // prompts.
    m_prompts.fileAnswers.push_back(folder + "/");
    m_page->Fire(P::IDC_EXPORT);
    EXPECT_EQ(m_page->GetItemText(P::IDC_TIP), "exported successfully.");
    XlsxWorkbook book;
    std::string error;
    // The workbook name is built from the device id and the start and end of the query.
    ASSERT_TRUE(book.Load(folder + "/000123_20240506000000_20240507000000.xlsx", error)) << error;
    const XlsxWorkbook::Sheet* sheet = book.Find("TarvexXHistorydata");
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rows.size(), 2u);
    // One column more than the list: the device name is inserted at index 2. Values from the
    // voltage onwards therefore move up by one, so upload time goes from 4 to 5 and K05 from 33 to
    // 34.
    EXPECT_EQ(sheet->rows[0].size(), 51u);
    // The records carry no name; it belongs to 000123 in g_NetDeviceList.
    EXPECT_EQ(sheet->rows[1][2].value, "Pump");
    EXPECT_EQ(sheet->rows[1][5].value, "2024-05-06 10:05:00") << "times as received";
    EXPECT_EQ(sheet->rows[1][34].value, "null") << "K05 empty in the export";
}

TEST_F(RecordList, AQueryWhileAnotherTransferRunsGoesAfterIt) {
    // A device list still coming in (the one a log-in or its refresh fetches) when "Query" is
    // pressed: the count and the records follow it, and its end is not taken for the count's.
    CentreTestServer server(
        [](const std::string& request) {
            if (request == "T517T02$0$")
                return Reply{{"T517T00000001", "<GSM_DATA>", "<GSM_DATA GSM_ID=\"000123\"/>", "</GSM_DATA>"}};
            return Answer(request, 2);
        },
        150);
    UseServer(server);
    m_service->Client().SetReportWindow(m_main.Port());
    // Started before Query is pressed, so that the query meets a client that is already busy.
    ASSERT_TRUE(m_service->Client().QueryDeviceList());
    Range(QDate(2024, 5, 6), QDate(2024, 5, 7));
    SelectDevice(0);
    m_page->Fire(P::IDC_QUERY);
    ASSERT_TRUE(WaitUntil([&] { return !m_page->QueryRunning(); }));
    EXPECT_EQ(m_page->GetItemText(P::IDC_TIP), "Query Success .");
    EXPECT_EQ(m_page->RecordList()->rowCount(), 1);
    // Device list, count, records, in that order. Index 1 being the count shows that the query
    // waited its turn and was not dropped.
    ASSERT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(server.Requests()[1].substr(0, 14), "T517T21$02011:");
}

// A count of 2000 is already refused, and 0 has a text of its own. Either way the query ends after
// the count request, so the records are not asked for.
TEST_F(RecordList, CountsOutsideTheRangeStopTheQuery) {
    const std::pair<int, const char*> cases[] = {
        {2000, "Number of records must be between 1 and 2000."},
        {0, "Data size is empty. Please select effective period."},
    };
    for (const auto& [count, text] : cases) {
        // A new server for each case starts with an empty request log, so the size check below
        // counts one query. The init capture makes an ordinary copy, because a structured binding
        // cannot be captured directly before C++20.
        CentreTestServer server(
            [count = count](const std::string& request) { return Answer(request, count); });
        UseServer(server);
        Range(QDate(2024, 5, 6), QDate(2024, 5, 7));
        SelectDevice(0);
        m_page->Fire(P::IDC_QUERY);
        ASSERT_TRUE(WaitUntil([&] { return !m_page->QueryRunning(); }));
        EXPECT_EQ(m_page->GetItemText(P::IDC_TIP), text);
        EXPECT_EQ(server.Requests().size(), 1u) << count;
        EXPECT_FALSE(g_CentreBusy.load());
    }
}

// One way for a query to fail. The number of requests tells how far it got: 0 when the connection
// fails, 1 when the count ends it, 2 when the records do.
struct FailedQuery {
    const char* name;
    std::vector<std::string> count;   // the count reply; empty: nobody listens
    std::vector<std::string> records; // the records reply
    const char* tip;
    std::size_t requests;
};

class RecordListFailure : public RecordList, public ::testing::WithParamInterface<FailedQuery> {};

TEST_P(RecordListFailure, EndsTheQueryAndSaysWhy) {
    const FailedQuery& c = GetParam();
    CentreTestServer server([&c](const std::string& request) {
        return Reply{request.find("2011:") != std::string::npos ? c.count : c.records};
    });
    UseServer(server);
    // Overrides the port that UseServer has just set. The case relies on nothing listening on port
    // 1 of the loopback address, so that the connection is refused.
    if (c.count.empty())
        m_service->Client().m_port = "1";
    Range(QDate(2024, 5, 6), QDate(2024, 5, 7));
    SelectDevice(0);
    m_page->SetItemText(P::IDC_TIP, "Query Success ."); // of an earlier query
    m_page->Fire(P::IDC_QUERY);
    ASSERT_TRUE(WaitUntil([&] { return !m_page->QueryRunning(); }, 5000));
    EXPECT_EQ(m_page->GetItemText(P::IDC_TIP), c.tip);
    EXPECT_EQ(server.Requests().size(), c.requests);
    EXPECT_EQ(m_page->RecordList()->rowCount(), 0);
    EXPECT_FALSE(g_CentreBusy.load()) << "a new query can start";
    EXPECT_TRUE(m_prompts.Texts().empty());
}

// A count inside the accepted range, so the two cases that use it get past the count and fail on
// the records.
const std::vector<std::string> kCountOf2 = {"T517T00000001",
                                            "<GSM_DATA><GSM_DATA DataCount=\"2\"/></GSM_DATA>"};
// The last argument turns the case name into the test name, so names must be unique and may hold
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Failures, RecordListFailure,
    ::testing::Values(
        FailedQuery{"NoService", {}, {}, "Error: Connect Server Host!", 0},
        FailedQuery{"CountRefused", {"T517T01000020"}, {}, "Command Error.", 1},
        FailedQuery{"CountMissing",
                    {"T517T00000001", "<GSM_DATA/>"},
                    {},
                    "The data service gave no record count.",
                    1},
        FailedQuery{
            "RecordsRefused", kCountOf2, {"T517T00003000"}, "User does not exist or password Error.", 2},
        FailedQuery{
            "RecordsWithoutHeader", kCountOf2, {"T517T00000002"}, "The data service sent no records.", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// For a Tarvex-L device each digital value is shown one column later: K00 goes from column 28 to
// 29 and K01 to 30. Column 28 is left without a value, and K16 has no column to move to.
TEST_F(RecordList, TypesNamedTarvexLShiftTheirDigitalInputs) {
    CentreTestServer server([](const std::string& request) { return Answer(request, 1); });
    UseServer(server);
    Range(QDate(2024, 5, 6), QDate(2024, 5, 7));
    SelectDevice(1);
    m_page->Fire(P::IDC_QUERY);
    ASSERT_TRUE(WaitUntil([&] { return !m_page->QueryRunning(); }));
    // The service answered with kRecords; read a file of its own instead.
    ASSERT_TRUE(plat::WriteFileAtomic(
        m_program->File("dataqs.xml"),
        "<GSM_DATA><GSM_DATA HEADER=\"STA\" K00=\"1\" K01=\"0\" K16=\"1\"/></GSM_DATA>"));
    m_page->SendMessage(WM_RECORDS_READY);
    ASSERT_EQ(m_page->RecordList()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 28), "null");
    EXPECT_EQ(Cell(0, 29), "1");
    EXPECT_EQ(Cell(0, 30), "0");
    // Column 44 now belongs to K15, which the file lacks. Without the shift it would show the "1"
    // of K16.
    EXPECT_EQ(Cell(0, 44), "null") << "the last one falls off";
}

TEST_F(RecordList, ADeviceListThatArrivesAgainKeepsTheChosenLogger) {
    ASSERT_EQ(m_page->DeviceList()->rowCount(), 2);
    SelectDevice(1);
    // The new entry in front moves 000124 from row 1 to row 2. A selection kept by row number
    // would now point at 000123.
    g_NetDeviceList = {
        {"000099", "New", "Tarvex-S"}, {"000123", "Pump", "Tarvex-S"}, {"000124", "Tank", "Tarvex-L"}};
    m_page->FillDeviceList();
    ASSERT_EQ(m_page->DeviceList()->rowCount(), 3);
    const auto selected = m_page->DeviceList()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 2);
}

TEST_F(RecordList, TheHostShowsBothPages) {
    CLHDataInfoDlg host;
    // The screen size is set before Create because the host derives its height from it: 800 gives
    // 728.
    host.SetScreenRect(QRect(0, 0, 1280, 800));
    host.Create(nullptr);
    EXPECT_EQ(host.height(), 728);
    EXPECT_EQ(host.Sheet().PageCount(), 2);
    EXPECT_TRUE(host.SetupPage().HasWindow());
    EXPECT_TRUE(host.RecordListPage().HasWindow());
    // Page 0 of the sheet is the setup page and page 1 the record list; the buttons switch between
    // them.
    host.Fire(CLHDataInfoDlg::IDC_LIST_BUTTON);
    EXPECT_EQ(host.Sheet().GetCurSel(), 1);
    host.Fire(CLHDataInfoDlg::IDC_SETUP_BUTTON);
    EXPECT_EQ(host.Sheet().GetCurSel(), 0);
}

} // namespace
