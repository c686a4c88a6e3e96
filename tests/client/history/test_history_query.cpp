// The query: which loggers each display mode asks, what a download is started with, and the
// queries that cannot run, which say so and leave the previous results, range and loggers.
#include "HistoryTestSupport.h"

namespace {

using namespace historytest;
using D = CHistoryDataDlg;

// Presses the query button with a scripted setup dialog and checks the global state a download
// would start from: the loggers with their range, the query kind, the block on live frames and the
// requests the host recorded. The fixture keeps the download from running, so these values stay as
// the press left them. Refusal and cancel tests plant older results with Previous once the view is
// open, press, and let ExpectPreviousKept find them intact. Pane, chart and listing files and the
// device book are filled before the view opens.
constexpr const char* kGprs = "GPRS data is not supported in historical view!";
constexpr const char* kNoId = "Device ID must be configured first.";
constexpr const char* kNoEthernet = "No devices are connected over Ethernet!";

class HistoryQuery : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        m_host->runDownload = false;
        // From two hours to one hour ago: wholly in the past and well under the dialog's limit of
        // three days, so the range itself causes no refusal.
        const std::time_t now = std::time(nullptr);
        m_start = now - 7200;
        m_end = now - 3600;
    }
    // The script must be queued first, since the dialog runs inside Fire. If the query is refused
    // before the dialog opens, the script stays in the queue, and the refusal tests use this to
    // tell the two cases apart.
    void Press() {
        m_prompts->modalScripts.push_back(PickRange(m_start, m_end));
        m_view->Fire(D::IDC_QUERY);
    }
    // The ids come out in the map's own order, sorted by id, not in the order the profile lists
    // them.
    std::vector<std::string> Queried() const {
        std::vector<std::string> ids;
        for (const auto& [id, entry] : g_HistoryQueryDevices)
            ids.push_back(id);
        return ids;
    }
    // What a previous query left: records, points, range, loggers.
    void Previous() {
        // The sizes 2, 3 and 4 differ from zero and from each other, so a list that was cleared or
        // refilled shows up by its count.
        g_RecvMsgLists[0].resize(2);
        HistoryPaneData[0][0].resize(3);
        HistoryChartSeries[2].resize(4);
        HistoryQueryStart = "20240101000000";
        HistoryQueryEnd = "20240101010000";
        HistoryQueryIds = {{0, "OLD001"}};
        WriteText(QueryFilePath(), "#STD:OLD001,001;TM:2401010000;D:1;A01:1;#\r\r\n");
    }
    // Beyond the old data, this checks that nothing was started: no download was requested and
    // live frames still pass.
    void ExpectPreviousKept() {
        EXPECT_EQ(g_RecvMsgLists[0].size(), 2u);
        EXPECT_EQ(HistoryPaneData[0][0].size(), 3u);
        EXPECT_EQ(HistoryChartSeries[2].size(), 4u);
        EXPECT_EQ(HistoryQueryStart, "20240101000000");
        EXPECT_EQ(HistoryQueryEnd, "20240101010000");
        EXPECT_EQ(HistoryQueryIds, (std::map<int, std::string>{{0, "OLD001"}}));
        EXPECT_TRUE(plat::FileExists(QueryFilePath()));
        EXPECT_TRUE(m_host->downloadRequests.empty());
        EXPECT_FALSE(LiveFramesBlocked.load());
    }
    std::time_t m_start = 0, m_end = 0;
};

// Split style "2" counts panes 0 to 3, so pane 5 is left out although its logger is in the book.
// Of the four, panes 0 and 1 share AAA001, pane 2 is GPRS and pane 3 has two channels; one logger
// remains. The skipped panes raise no message as long as one pane can be asked.
TEST_F(HistoryQuery, APaneQueryAsksEachLoggerOfTheCountedPanesOnce) {
    ProfileDisplayModes[0] = D::ModeSplit;
    SplitStyleTable[0] = "2";
    WritePane(0, 0, "AAA001", "A01");
    WritePane(0, 1, "AAA001", "A02");                                // the same logger again
    WritePane(0, 2, "GGG001", "A01");                                // a GPRS logger
    WritePane(0, 3, "BBB002", "A01", "[ChannelEx]\r\nIDEX=A02\r\n"); // two channels
    WritePane(0, 5, "CCC003", "A01");                                // beyond the four panes
    AddToBook("AAA001", 5001);
    AddToBook("BBB002", 5002);
    AddToBook("CCC003", 5003);
    AddToBook("GGG001", 5004, "GPRS");
    D& view = Open();
    Press();
    EXPECT_TRUE(m_prompts->Texts().empty());
    EXPECT_EQ(m_host->downloadRequests, std::vector<plat::LPARAM>{1});
    EXPECT_EQ(Queried(), std::vector<std::string>{"AAA001"});
    // The entry joins the logger's address book data with the picked range as 14-digit times, so
    // the download has what it needs in one place.
    const DeviceEntry& entry = g_HistoryQueryDevices.at("AAA001");
    EXPECT_EQ(entry.m_dataType, "WIFI");
    EXPECT_EQ(entry.m_enquiryPassword, "000000");
    EXPECT_EQ(entry.m_deviceIp, "127.0.0.1");
    EXPECT_EQ(entry.m_devicePort, "5001");
    EXPECT_EQ(entry.m_startTime, Digits14(m_start));
    EXPECT_EQ(entry.m_endTime, Digits14(m_end));
    EXPECT_TRUE(LiveFramesBlocked.load());
    // The kind follows the display mode: 0 for panes, 1 for a chart and 2 for a listing.
    EXPECT_EQ(HistoryQueryKind.load(), 0);
    EXPECT_EQ(view.PaneStyle(0), 101);
    // The panes that cannot be shown in history draw their message instead of a style.
    EXPECT_EQ(view.Pane(0).m_setting.m_chartStyle, 101);
    EXPECT_EQ(view.Pane(2).m_setting.m_chartStyle, 0);
    EXPECT_EQ(view.Pane(3).m_setting.m_chartStyle, 0);
    EXPECT_EQ(view.Pane(2).m_setting.m_gprsDevice, 1);
    EXPECT_EQ(view.PaneStyleOfPane(3), 0);
}

struct RefusalCase {
    const char* name;
    int mode;
    // Takes the base fixture because HistoryQueryRefusals is declared further down; the steps in
    // the table cast to it to reach the helpers it makes public. The cast holds because the test
    // below passes an object of that class.
    std::function<void(HistoryQuery&)> prepare;
    const char* text;
    // True when the refusal comes after a range was picked, false when it comes before the dialog
    // opens.
    bool dialogRuns;
};

class HistoryQueryRefusals : public HistoryQuery, public ::testing::WithParamInterface<RefusalCase> {
public:
    // Made public for the table's set-up steps.
    using HistoryQuery::AddToBook;
    using HistoryQuery::WriteChart;
    using HistoryQuery::WriteListing;
    using HistoryQuery::WritePane;
};

TEST_P(HistoryQueryRefusals, SayWhyAndKeepThePreviousResults) {
    const RefusalCase& c = GetParam();
    ProfileDisplayModes[0] = c.mode;
    // Charts and listings run on profile 2, the one their set-up steps write files for; split
    // cases stay on profile 0, which the view opens with.
    ProfileDisplayModes[2] = c.mode;
    SplitStyleTable[0] = "1";
    c.prepare(*this);
    Open();
    if (c.mode != D::ModeSplit)
        m_view->Fire(D::ProfileButtonId(2));
    Previous();
    Press();
    EXPECT_EQ(m_prompts->Texts(), std::vector<std::string>{c.text});
    // The picked range is still offered by the dialog when it did not run.
    EXPECT_EQ(m_prompts->modalScripts.empty(), c.dialogRuns);
    ExpectPreviousKept();
}

// Where nothing is configured, panes ask for an ID after the dialog, while charts and listings
// report no Ethernet device before it. A configured logger that is GPRS or not in the book leads
// to the GPRS text after the dialog.
INSTANTIATE_TEST_SUITE_P(
    Refusals, HistoryQueryRefusals,
    ::testing::Values(
        RefusalCase{"LinkStopped", D::ModeSplit, [](HistoryQuery&) { g_LinkStopped = true; },
                    "Click \"Connect\" to start receiving data.", false},
        RefusalCase{"DownloadRunning", D::ModeSplit, [](HistoryQuery&) { HistoryDownloadIdle = false; },
                    "Retrieving data in progress\u2026", false},
        RefusalCase{"NoPaneConfigured", D::ModeSplit, [](HistoryQuery&) {}, kNoId, true},
        RefusalCase{
            "PaneLoggerNotInTheBook", D::ModeSplit,
            [](HistoryQuery& q) { static_cast<HistoryQueryRefusals&>(q).WritePane(0, 0, "ZZZ999", "A01"); },
            kGprs, true},
        RefusalCase{"PaneOfAGprsLogger", D::ModeSplit,
                    [](HistoryQuery& q) {
                        static_cast<HistoryQueryRefusals&>(q).WritePane(0, 0, "GGG001", "A01");
                        HistoryQueryRefusals::AddToBook("GGG001", 1, "GPRS");
                    },
                    kGprs, true},
        RefusalCase{"ChartWithoutLoggers", D::ModeChart, [](HistoryQuery&) {}, kNoEthernet, false},
        RefusalCase{"ChartOfAGprsAndAnUnknownLogger", D::ModeChart,
                    [](HistoryQuery& q) {
                        static_cast<HistoryQueryRefusals&>(q).WriteChart(2, 1, "A01", {"GGG001", "ZZZ999"});
                        HistoryQueryRefusals::AddToBook("GGG001", 1, "GPRS");
                    },
                    kGprs, true},
        RefusalCase{"ListingWithoutItsFile", D::ModeListing, [](HistoryQuery&) {}, kNoEthernet, false},
        RefusalCase{"ListingOfAnEmptySection", D::ModeListing,
                    [](HistoryQuery& q) { static_cast<HistoryQueryRefusals&>(q).WriteListing(2, {}); },
                    kNoEthernet, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryQuery, CancelChangesNothing) {
    ProfileDisplayModes[0] = D::ModeSplit;
    WritePane(0, 0, "AAA001", "A01");
    AddToBook("AAA001", 5001);
    Open();
    Previous();
    // Ends the dialog without a range; the query must then stop silently, with no message box.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(plat::IDCANCEL); });
    m_view->Fire(D::IDC_QUERY);
    EXPECT_TRUE(m_prompts->Texts().empty());
    ExpectPreviousKept();
}

TEST_F(HistoryQuery, ChartAndListingQueriesNameTheirLoggersInKeyOrder) {
    ProfileDisplayModes[1] = D::ModeChart;
    ProfileDisplayModes[2] = D::ModeListing;
    WriteChart(1, 1, "A01", {"BBB002", "", "AAA001"});
    WriteListing(2, {"CCC003", "AAA001"});
    for (const char* id : {"AAA001", "BBB002", "CCC003"})
        AddToBook(id, 5001);
    D& view = Open();
    view.Fire(D::ProfileButtonId(1));
    // Planted after the button, so that it is the query that has to clear this old series.
    HistoryChannelSeries[1][0].resize(5);
    m_prompts->modalScripts.push_back([this](plat::Dialog& d) {
        const auto& setup = static_cast<CHistorySetupDlg&>(d);
        EXPECT_EQ(setup.m_queryKind, 2);
        EXPECT_EQ(setup.m_chartGrouping, 1); // no bars for one channel across loggers
        EXPECT_FALSE(d.IsItemVisible(CHistorySetupDlg::IDC_STYLE_GROUP));
        PickRange(m_start, m_end)(d);
    });
    view.Fire(D::IDC_QUERY);
    // The map keeps each logger's position in the chart: the blank second name leaves key 1 out
    // and AAA001 keeps key 2. The loggers to ask are sorted by id instead.
    EXPECT_EQ(HistoryQueryIds, (std::map<int, std::string>{{0, "BBB002"}, {2, "AAA001"}}));
    EXPECT_EQ(Queried(), (std::vector<std::string>{"AAA001", "BBB002"}));
    EXPECT_EQ(HistoryQueryKind.load(), 1);
    EXPECT_TRUE(HistoryChannelSeries[1][0].empty());

    view.Fire(D::ProfileButtonId(2));
    WriteText(QueryFilePath(), "#STD:OLD001,001;TM:2401010000;D:1;A01:1;#\r\r\n");
    Press();
    EXPECT_EQ(HistoryQueryIds, (std::map<int, std::string>{{0, "CCC003"}, {1, "AAA001"}}));
    EXPECT_EQ(Queried(), (std::vector<std::string>{"AAA001", "CCC003"}));
    EXPECT_EQ(HistoryQueryKind.load(), 2);
    // An accepted query deletes the old file and empties the table, down to the blank row of the
    // column build, so old records cannot mix with the new ones.
    EXPECT_FALSE(plat::FileExists(QueryFilePath()));
    EXPECT_EQ(view.List()->rowCount(), 0);
    EXPECT_EQ(m_host->downloadRequests, (std::vector<plat::LPARAM>{1, 1}));
    EXPECT_TRUE(m_prompts->Texts().empty());
}

} // namespace
