// The loaders: the record lines of the query file into the data list, the trend chart and the
// panes, on every time form a download carries; a record without readings among valid ones;
// the server run mode's columns; the data service's record file; a profile's chart settings.
#include "HistoryTestSupport.h"

#include "client/charts/CChartChInfoDisplay.h"
#include "client/charts/DefaultLineColours.h"
#include "client/link/DeviceFrame.h"
#include "client/records/DeviceInfo.h"

namespace {

using namespace historytest;
using D = CHistoryDataDlg;

// Feeds hand-written records to the history view and checks the rows, chart series and pane points
// it makes of them. The fixture keeps the real download from running, so the tests do its part:
// Std builds a line, QueryFile stores the lines, and WM_HISTORY_COMMAND makes the view load them.
// Its parameters choose source and target: (1, 4) is the query file into the table, (1, 5) into
// the chart, (2, 4) the data service's file into the table, and (0, 0) the received records into
// the panes. Profile modes and files are set before the view opens, and results land in globals
// indexed by profile.
class HistoryLoading : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        m_host->runDownload = false;
    }
    void TearDown() override {
        // The list is global; names left in it would turn up in the rows of later tests.
        g_NetDeviceList.clear();
        HistoryFixture::TearDown();
    }
    // The query file as a download leaves it.
    static void QueryFile(const std::vector<std::string>& replies) {
        std::string bytes;
        for (const std::string& r : replies)
            bytes += r + "\r\r\n";
        // The order of the replies is kept, which matters because a line without a time takes the
        // time of the line before it.
        WriteText(QueryFilePath(), bytes);
    }
    // Std("AAA001", "T:1;") gives "#STD:AAA001,001;T:1;#": the caller supplies the semicolon after
    // the last field. A direct-mode row shows the 001 in column 1, by way of DeviceDisplayCode.
    static std::string Std(const std::string& id, const std::string& fields) {
        return "#STD:" + id + ",001;" + fields + "#";
    }
};

struct TimeFormCase {
    const char* name;
    std::string tm;
    std::string shown; // dd-mm-yyyy hh:mm:ss, empty when the time cannot be read
};

class HistoryTimeForms : public HistoryLoading, public ::testing::WithParamInterface<TimeFormCase> {};

// Sends the same line through four loaders, one profile for each: 0 the table, 1 a chart of one
// logger, 2 a chart of one channel, 3 a pane. They store the time in different forms, so the
// results are rearranged to dd-mm-yyyy before they are compared.
TEST_P(HistoryTimeForms, EveryLoaderReadsTheTime) {
    const TimeFormCase& c = GetParam();
    const std::string line = Std("AAA001", "TM:" + c.tm + ";T:1;D:1;A01:21.5;A02:3.5;");
    ProfileDisplayModes[0] = D::ModeListing;
    ProfileDisplayModes[1] = D::ModeChart;
    ProfileDisplayModes[2] = D::ModeChart;
    ProfileDisplayModes[3] = D::ModeSplit;
    SplitStyleTable[3] = "1";
    // The second argument is the grouping: 0 charts one logger with a list of its channels, 1
    // charts one channel over a list of loggers. The position in the list is the index of the
    // value or series checked below.
    WriteChart(1, 0, "AAA001", {"A01", "A02"});
    WriteChart(2, 1, "A02", {"AAA001"});
    WritePane(3, 0, "AAA001", "A01");
    AddToBook("AAA001", 5001);
    D& view = Open();
    QueryFile({line});

    // The data list.
    view.SendMessage(WM_HISTORY_COMMAND, 1, 4);
    ASSERT_EQ(view.List()->rowCount(), 2); // the row and the empty one of the column build
    // A record with an unreadable time still gets its row, with the time cell empty; the charts
    // below drop such a record, as they have no place for it on the time axis.
    EXPECT_EQ(view.List()->item(0, 4)->text().toStdString(), c.shown);

    // The chart of one logger and the chart of one channel.
    for (int p : {1, 2}) {
        view.Fire(D::ProfileButtonId(p));
        view.SendMessage(WM_HISTORY_COMMAND, 1, 5);
    }
    if (c.shown.empty()) {
        EXPECT_TRUE(HistoryChartSeries[1].empty());
        EXPECT_TRUE(HistoryChannelSeries[2][0].empty());
    } else {
        ASSERT_EQ(HistoryChartSeries[1].size(), 1u);
        EXPECT_EQ(HistoryChartSeries[1].front().m_time, c.shown);
        EXPECT_EQ(HistoryChartSeries[1].front().m_values[1], "3.5");
        ASSERT_EQ(HistoryChannelSeries[2][0].size(), 1u);
        const std::string& stamp = HistoryChannelSeries[2][0].front().m_time;
        // The channel series keeps the year first: from "2024-03-05 10:07:59" the pieces 05, 03
        // and 2024 are taken, and substr(10) adds the blank and the clock time.
        EXPECT_EQ(stamp.substr(8, 2) + "-" + stamp.substr(5, 2) + "-" + stamp.substr(0, 4) + stamp.substr(10),
                  c.shown);
        EXPECT_EQ(HistoryChannelSeries[2][0].front().m_value, "3.5");
    }

    // The panes: the download reads the file into the record list, then tells the view.
    view.Fire(D::ProfileButtonId(3));
    m_prompts->modalScripts.push_back(PickRange(std::time(nullptr) - 600, std::time(nullptr) - 60));
    view.Fire(D::IDC_QUERY);
    // Written after the press, because a query that starts can delete the query file, as the
    // listing query does.
    QueryFile({line});
    LoadQueryIntoPaneList(3, view.Port());
    // The record of March 2024 lies far outside the picked ten minutes and still gives a point, so
    // this loader does not filter by the range. An unreadable time does not drop the point either;
    // its date is then empty.
    ASSERT_EQ(HistoryPaneData[3][0].size(), 1u);
    const TimeData& point = HistoryPaneData[3][0].front();
    EXPECT_EQ(point.m_value, "21.5");
    EXPECT_EQ(point.m_date.empty() ? std::string()
                                   : point.m_date.substr(0, 2) + "-" + point.m_date.substr(3, 2) + "-" +
                                         point.m_date.substr(6) + " " + point.m_time,
              c.shown);
}

// Ten digits are yymmddhhmm with the seconds taken as 00, and twelve add the seconds. Eight digits
// match none of the accepted lengths, and 2413051007 has the right length but month 13.
INSTANTIATE_TEST_SUITE_P(
    Forms, HistoryTimeForms,
    ::testing::Values(TimeFormCase{"TenDigits", "2403051007", "05-03-2024 10:07:00"},
                      TimeFormCase{"TwelveDigits", "240305100759", "05-03-2024 10:07:59"},
                      TimeFormCase{"SixteenCharacters", "05-03-2024 10:07", "05-03-2024 10:07:00"},
                      TimeFormCase{"NineteenCharacters", "05-03-2024 10:07:59", "05-03-2024 10:07:59"},
                      TimeFormCase{"OtherLength", "24030510", ""},
                      TimeFormCase{"OutOfRange", "2413051007", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryLoading, ARecordWithoutReadingsDoesNotEndAPanesRecords) {
    ProfileDisplayModes[0] = D::ModeSplit;
    SplitStyleTable[0] = "2";
    WritePane(0, 0, "AAA001", "A01");
    WritePane(0, 1, "AAA001", "U01");
    AddToBook("AAA001", 5001);
    D& view = Open();
    m_prompts->modalScripts.push_back(PickRange(std::time(nullptr) - 600, std::time(nullptr) - 60));
    view.Fire(D::IDC_QUERY);
    // With allMissing set, a01 is ignored and each analog slot holds 99999, the mark for a missing
    // reading. Otherwise slot 1, which is A01, gets a01 and the other slots get "0".
    auto record = [](const std::string& a01, bool allMissing) {
        RecvMsgStruct r;
        r.m_deviceId = "AAA001";
        for (std::size_t n = 0; n < r.m_analog.size(); ++n) {
            r.m_analog[n].m_present = 1;
            r.m_analog[n].m_value = allMissing ? "99999" : n == 1 ? a01 : "0";
        }
        r.m_ac[1] = {1, ""}; // present but empty: no point
        r.m_uploadTime = "10:00:00";
        return r;
    };
    // Filled after the press in place of a download. Records without readings stand first and
    // between the valid ones, so a loader that stopped at such a record would lose 1.5 or 2.5.
    g_RecvMsgLists[0] = {record("", true), record("1.5", false), record("", true), record("2.5", false)};
    view.SendMessage(WM_HISTORY_COMMAND, 0, 0);
    std::vector<std::string> values;
    for (const TimeData& p : HistoryPaneData[0][0])
        values.push_back(p.m_value);
    EXPECT_EQ(values, (std::vector<std::string>{"1.5", "2.5"}));
    EXPECT_TRUE(HistoryPaneData[0][1].empty());
}

TEST_F(HistoryLoading, ChartReadingsByChannelAndTheMissingOnes) {
    ProfileDisplayModes[0] = D::ModeChart;
    ProfileDisplayModes[1] = D::ModeChart;
    WriteChart(0, 0, "AAA001", {"A01", "A03"});
    WriteChart(1, 1, "P05", {"AAA001"});
    D& view = Open();
    QueryFile({Std("AAA001", "TM:2403051000;A01:99999;A03:7;P05:4;"),
               Std("AAA001", "A01:1;A03:99999;"), // no time of its own: the line before's
               Std("AAA001", "TM:2403051010;A01:99999;A03:99999;")});
    view.SendMessage(WM_HISTORY_COMMAND, 1, 5);
    ASSERT_EQ(HistoryChartSeries[0].size(), 1u); // the second line has the first one's time
    EXPECT_EQ(HistoryChartSeries[0].front().m_values[0], "");
    EXPECT_EQ(HistoryChartSeries[0].front().m_values[1], "7");

    // A pulse channel above P02 gives no reading; the points are kept all the same.
    view.Fire(D::ProfileButtonId(1));
    view.SendMessage(WM_HISTORY_COMMAND, 1, 5);
    // The points are those of 10:00 and 10:10; the second line repeats the first one's time.
    // Unlike the chart by logger, this one keeps a point without a value, and even the P05:4 of
    // the first line comes out empty.
    ASSERT_EQ(HistoryChannelSeries[1][0].size(), 2u);
    for (const LIVEDATA& p : HistoryChannelSeries[1][0])
        EXPECT_EQ(p.m_value, "");
}

TEST_F(HistoryLoading, ServerRunModeRowsStandUnderTheColumnsThatNameThem) {
    g_Settings.RunMode = 0;
    ProfileDisplayModes[0] = D::ModeListing;
    AddToBook("AAA001", 5001);
    D& view = Open();
    std::vector<std::string> lines = {
        Std("AAA001", "TM:2403051007;T:1;D:1;A00:0.5;A01:21.5;A14:9;P01:12;P07:70;K01:1011;O01:0110;")};
    view.FillListFromRecords(lines);
    // The loader consumes the lines it is given, so a caller that needs them afterwards must keep
    // a copy.
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(view.List()->columnCount(), 55);
    // Cells are looked up by column title, so the check holds whatever the column order. The K01
    // and O01 fields carry one character per channel: K01:1011 sets K01 to K04 to 1, 0, 1, 1 and
    // leaves K05 at NULL.
    std::map<std::string, std::string> row;
    for (int c = 0; c < 55; ++c)
        row[view.List()->horizontalHeaderItem(c)->text().toStdString()] =
            view.List()->item(0, c)->text().toStdString();
    const std::map<std::string, std::string> expected = {{"Header", "STD"},
                                                         {"Device ID", "AAA001"},
                                                         {"Device Name", "Logger AAA001"},
                                                         {"Device Type", "NULL"},
                                                         {"Upload Time", "05-03-2024 10:07:00"},
                                                         {"Arrival Time", "NULL"},
                                                         {"A00", "0.5"},
                                                         {"A01", "21.5"},
                                                         {"A02", "NULL"},
                                                         {"A14", "9"},
                                                         {"P00", "NULL"},
                                                         {"P01", "12"},
                                                         {"K00", "NULL"},
                                                         {"K01", "1"},
                                                         {"K02", "0"},
                                                         {"K04", "1"},
                                                         {"K05", "NULL"},
                                                         {"O01", "0"},
                                                         {"O02", "1"},
                                                         {"O04", "0"},
                                                         {"AC1", "NULL"}};
    // A title absent from the table gives an empty string here, which differs from each expected
    // text and so fails the check.
    for (const auto& [column, text] : expected)
        EXPECT_EQ(row[column], text) << column;
}

TEST_F(HistoryLoading, DirectRowsFillTheirThirtyNineColumnsNewestOnTop) {
    ProfileDisplayModes[0] = D::ModeListing;
    D& view = Open();
    std::vector<std::string> lines = {Std("AAA001", "TM:2403051000;K01:10110100;"),
                                      Std("BBB002", "TM:2403051005;A11:4;P08:5;O01:01;"),
                                      Std("CCC003", "A01:;")};
    // Each line is inserted at the top, so the last one given, CCC003, becomes row 0 and the first
    // ends up in row 2.
    view.FillListFromRecords(lines);
    const auto rows = Rows(view.List());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][2], "CCC003");
    EXPECT_EQ(rows[0][3], "NULL"); // not in the address book
    EXPECT_EQ(rows[0][4], "");     // no time
    EXPECT_EQ(rows[0][5], "NULL");
    // A01 stands in column 5, so A11 is in 5 + 10 = 15. The pulse channels follow from 16, which
    // puts P08 in 16 + 7 = 23, just before the K columns at 24.
    EXPECT_EQ(rows[1][15], "4");
    EXPECT_EQ(rows[1][23], "5");
    // Three cells joined for one comparison: O01:01 gives "0" and "1", and O03, past the end of
    // the text, gives "NULL".
    EXPECT_EQ(rows[1][35] + rows[1][36] + rows[1][37], "01NULL");
    EXPECT_EQ(rows[2][1], DeviceDisplayCode("001"));
    for (int c = 24; c < 32; ++c)
        EXPECT_EQ(rows[2][static_cast<std::size_t>(c)], std::string(1, "10110100"[c - 24]));
    for (int c = 32; c < 35; ++c)
        EXPECT_EQ(rows[2][static_cast<std::size_t>(c)], "NULL");
    EXPECT_EQ(rows[3], std::vector<std::string>(39, "")); // the empty row of the column build
}

TEST_F(HistoryLoading, DataServiceRecordsWithoutReadingsGiveNoRow) {
    g_Settings.RunMode = 0;
    ProfileDisplayModes[0] = D::ModeListing;
    g_NetDeviceList = {DeviceInfo{"000123", "Centre pump", "T1"}};
    D& view = Open();
    std::string missing;
    for (int n = 0; n <= 14; ++n) {
        char a[32];
        std::snprintf(a, sizeof a, " A%02d=\"99999\"", n);
        missing += a;
    }
    // The first record tests the empty forms: a blank VOLTAGE and a K00 of ";" become NULL, while
    // "1;" loses its semicolon. The second has 99999 in A00 to A14 and must leave no row, not even
    // one with its id.
    WriteText(
        m_folder + "/dataqs.xml",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<GSM_DATA>\r\n"
        "<GSM_DATA HEADER=\"STA\" CLIENTCODE=\"001\" GSM_ID=\"000123\" VOLTAGE=\"\" UPLOADTIME=\"2024-03-05 "
        "10:07:00\" ARRIVALTIME=\"2024-03-05 10:07:02\" A00=\"1.5\" K00=\";\" K01=\"1;\" />\r\n"
        "<GSM_DATA HEADER=\"STA\" GSM_ID=\"000999\"" +
            missing + " />\r\n</GSM_DATA>\r\n");
    view.SendMessage(WM_HISTORY_COMMAND, 2, 4);
    const auto rows = Rows(view.List());
    // One row for the first record, and the empty row of the column build.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], "000123");
    EXPECT_EQ(rows[0][3], "Centre pump");
    EXPECT_EQ(rows[0][4], "T1");
    EXPECT_EQ(rows[0][5], "NULL");
    EXPECT_EQ(rows[0][6], "05-03-2024 10:07:00");
    EXPECT_EQ(rows[0][7], "05-03-2024 10:07:02");
    EXPECT_EQ(rows[0][8], "1.5");
    EXPECT_EQ(rows[0][30], "NULL");
    EXPECT_EQ(rows[0][31], "1");
}

TEST_F(HistoryLoading, ChartSettingsKeepTheSystemColourWhenTheFileHasNone) {
    ProfileDisplayModes[0] = D::ModeChart;
    WriteChart(0, 0, "AAA001", {"A01", ""});
    WriteText(
        ProfileFolder() + "/GraphicsFolder0/AAA001.ini",
        "[CHART_COLOR]\r\nSystem=010020030\r\n[CH_SELECT]\r\nCH0=A01\r\n[CH_COLOR]\r\nCH0=255000000\r\n");
    D& view = Open();
    // A colour is nine decimal digits, three each for red, green and blue: 010020030 is 10, 20,
    // 30, the leading zeros having no effect.
    EXPECT_EQ(view.Chart()->Block(0).m_systemColour, plat::RGB(10, 20, 30));
    EXPECT_EQ(view.Chart()->Block(0).m_lineColours[0], plat::RGB(255, 0, 0));
    EXPECT_EQ(view.Legend()->m_colours[0][0], plat::RGB(255, 0, 0));
    EXPECT_EQ(view.Chart()->Block(0).m_lineColours[1], DefaultLineColours[1]);
    WriteText(ProfileFolder() + "/GraphicsFolder0/AAA001.ini", "[CHART_COLOR]\r\nSystem=\r\n");
    // Pressing the profile's button reads its settings again. The blank System entry keeps the
    // colour already in the block, whereas the line's id and colour, now absent, fall back to
    // empty and the default.
    view.Fire(D::ProfileButtonId(0));
    EXPECT_EQ(view.Chart()->Block(0).m_systemColour, plat::RGB(10, 20, 30));
    EXPECT_EQ(view.Chart()->Block(0).m_lineIds[0], "");
    EXPECT_EQ(view.Chart()->Block(0).m_lineColours[0], DefaultLineColours[0]);
}

} // namespace
