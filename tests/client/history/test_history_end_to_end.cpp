// The history view against simulated loggers: a query over a time range downloads their stored
// records into each display mode (panes, the trend chart in both groupings, the data list),
// checked against the records the loggers hold; an export and its import give the same view.
#include "../link/ScriptedRecordLogger.h"
#include "HistoryTestSupport.h"

#include <QImage>

namespace {

using namespace historytest;

// Serves two simulated loggers that hold records at the same eight times, so a test can compare
// what the view shows with m_a and m_b, the very records the loggers were started with.
class HistoryEndToEnd : public HistoryFixture {
protected:
    // The base fixture is set up first, since StartLoggers builds on it. The tests then write
    // their profile settings and only afterwards call Open.
    void SetUp() override {
        HistoryFixture::SetUp();
        // Records of the last hours, five minutes apart, ending well before now.
        const std::time_t now = std::time(nullptr);
        // Subtracting now % 300 puts the first record on a five-minute mark. With now = 1000000123
        // the remainder is 223, so m_first is 1000000123 - 10800 - 223 = 999989100, a multiple of
        // 300. Later requests name times only to the minute, so stray seconds would keep a
        // record's time and the time asked for from matching.
        m_first = now - 3 * 3600 - now % 300;
        m_a = VaryingRecords(m_first, kCount);
        m_b = VaryingRecords(m_first, kCount, 100);
        StartLoggers({{"AAA001", m_a}, {"BBB002", m_b}});
    }
    // The time of the newest record: seven steps of 300 seconds, 2100 seconds or 35 minutes after
    // m_first. A query from m_first to Last() therefore covers all the records exactly.
    std::time_t Last() const { return m_first + 300 * (kCount - 1); }
    static std::string Clock(const loggersim::StoredRecord& r) {
        return plat::FormatLocalTime("%H:%M:%S", TimeOf(r.time));
    }
    static std::string Date(const loggersim::StoredRecord& r, const char* format) {
        return plat::FormatLocalTime(format, TimeOf(r.time));
    }

    // Expected sizes, the last record's time and the row arithmetic of the listing test all derive
    // from this count.
    static constexpr int kCount = 8;
    std::time_t m_first = 0;
    std::vector<loggersim::StoredRecord> m_a, m_b;
};

TEST_F(HistoryEndToEnd, APaneQueryFillsEachPaneWithItsLoggersChannel) {
    // The settings are written before Open, which is when the view is created. Pane 3 is left
    // without a logger and a channel on purpose, for the check at the end that it stays empty.
    ProfileDisplayModes[0] = CHistoryDataDlg::ModeSplit;
    SplitStyleTable[0] = "2";
    WritePane(0, 0, "AAA001", "A01");
    WritePane(0, 1, "AAA001", "A02");
    WritePane(0, 2, "BBB002", "A01");
    CHistoryDataDlg& view = Open();
    // The window's second half only: the first record lies before it.
    ASSERT_TRUE(Query(m_first + 300, Last()));
    // The whole profile is fetched with a single download request, although its panes name two
    // loggers and one of them twice.
    EXPECT_EQ(m_host->downloadRequests, std::vector<plat::LPARAM>{1});
    EXPECT_EQ(HistoryQueryStart, Digits14(m_first + 300));
    EXPECT_EQ(view.PaneStyle(0), 101);

    // The channel is a zero-based index into the analog readings, so A01 is 0 and A02 is 1.
    struct Expect {
        int pane;
        const std::vector<loggersim::StoredRecord>* records;
        int channel;
    };
    for (const Expect& e : {Expect{0, &m_a, 0}, Expect{1, &m_a, 1}, Expect{2, &m_b, 0}}) {
        SCOPED_TRACE(e.pane);
        const TimeDataList& list = HistoryPaneData[0][static_cast<std::size_t>(e.pane)];
        ASSERT_EQ(list.size(), static_cast<std::size_t>(kCount - 1));
        // Starts at the second record because the query begins 300 seconds after m_first: of the
        // eight records, seven are expected. The walk goes forward, so it also proves that the
        // pane data are kept oldest first, while the pane itself shows them the other way round.
        auto record = e.records->begin() + 1;
        for (const TimeData& point : list) {
            EXPECT_EQ(point.m_value, record->reading.analog[static_cast<std::size_t>(e.channel)]);
            EXPECT_EQ(point.m_time, Clock(*record));
            EXPECT_EQ(point.m_date, Date(*record, "%d/%m/%Y"));
            EXPECT_EQ(point.m_deviceId, e.pane == 2 ? "BBB002" : "AAA001");
            ++record;
        }
        // The pane shows them newest first, in its own style.
        EXPECT_EQ(view.Pane(e.pane).m_points.front().m_value, e.records->back().reading.analog[e.channel]);
        EXPECT_EQ(view.PaneStyleOfPane(e.pane), 101);
    }
    // A pane without settings gets no data, and reading the others raised no message.
    EXPECT_TRUE(HistoryPaneData[0][3].empty());
    EXPECT_TRUE(m_prompts->Texts().empty());
}

TEST_F(HistoryEndToEnd, TheFirstPaneQueryAfterAStartDrawsItsPanes) {
    ProfileDisplayModes[0] = CHistoryDataDlg::ModeSplit;
    SplitStyleTable[0] = "2";
    WritePane(0, 0, "AAA001", "A01");
    CHistoryDataDlg& view = Open();
    // Grabs the whole view and cuts out the first pane, so changes elsewhere in the window cannot
    // affect the comparison. The rectangle is read anew on each call, in case the layout has moved
    // since the last one.
    const auto paneImage = [&view] {
        const QImage image = view.grab().toImage();
        const plat::Rect r = view.Pane(0).m_paneRect;
        return image.copy(r.left, r.top, r.Width(), r.Height());
    };
    const QImage empty = paneImage();
    m_prompts->modalScripts.push_back(PickRange(m_first, Last()));
    // Fires the button directly instead of using Query, because the test needs a paint between the
    // closing of the dialog and the end of the download.
    view.Fire(CHistoryDataDlg::IDC_QUERY);
    // The dialog closes over the view, which paints again while the records are downloaded (the
    // grab paints it as the screen would).
    view.grab();
    // Both conditions are needed: the idle flag tells that the view's side is finished, and
    // Running that the download itself has ended. After 30 seconds the test fails instead of
    // hanging.
    ASSERT_TRUE(WaitUntil([&] { return HistoryDownloadIdle.load() && !m_host->download.Running(); }, 30000));
    EXPECT_EQ(HistoryPaneData[0][0].size(), static_cast<std::size_t>(kCount));
    // The picture taken before the query is the reference: if the pane's data arrived but were not
    // drawn, the two images would be equal.
    const QImage first = paneImage();
    EXPECT_NE(first, empty);

    // The same query again draws the same pane.
    m_prompts->modalScripts.push_back(PickRange(m_first, Last()));
    view.Fire(CHistoryDataDlg::IDC_QUERY);
    view.grab();
    ASSERT_TRUE(WaitUntil([&] { return HistoryDownloadIdle.load() && !m_host->download.Running(); }, 30000));
    // Images are compared pixel by pixel, so the second run must neither add leftovers to the pane
    // nor lose anything from it.
    EXPECT_EQ(paneImage(), first);
}

TEST_F(HistoryEndToEnd, AChartQueryOfOneLoggerGivesOneSamplePerRecord) {
    ProfileDisplayModes[1] = CHistoryDataDlg::ModeChart;
    // The second argument 0 groups the chart by logger: the title is the logger and the lines are
    // its channels. With 1, as in the next test, the title is a channel and the lines are loggers.
    WriteChart(1, 0, "AAA001", {"A01", "A02"});
    CHistoryDataDlg& view = Open();
    view.Fire(CHistoryDataDlg::ProfileButtonId(1));
    ASSERT_TRUE(Query(m_first, Last()));
    const TimeDataExList& samples = HistoryChartSeries[1];
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(kCount));
    auto record = m_a.begin();
    for (const TIMEDATAEX& s : samples) {
        // Values sit at the place of their line, in the order the profile lists the channels: A01
        // at 0 and A02 at 1. The profile has no third line, so place 2 stays an empty text.
        EXPECT_EQ(s.m_values[0], record->reading.analog[0]);
        EXPECT_EQ(s.m_values[1], record->reading.analog[1]);
        EXPECT_EQ(s.m_values[2], "");
        // In chart samples m_time carries the date as well as the clock time, unlike the pane
        // data, whose m_time is the clock time alone.
        EXPECT_EQ(s.m_time, Date(*record, "%d-%m-%Y %H:%M:%S"));
        EXPECT_EQ(s.m_date, Date(*record, "%d-%m-%Y"));
        ++record;
    }
    // The chart shows the newest samples of its line style.
    EXPECT_EQ(view.Chart()->m_lineSamples[1].size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(HistoryQueryIds, (std::map<int, std::string>{{0, "AAA001"}}));
}

TEST_F(HistoryEndToEnd, AChartQueryOfOneChannelGivesEachLoggerItsLine) {
    ProfileDisplayModes[2] = CHistoryDataDlg::ModeChart;
    WriteChart(2, 1, "A02", {"AAA001", "BBB002"});
    CHistoryDataDlg& view = Open();
    view.Fire(CHistoryDataDlg::ProfileButtonId(2));
    ASSERT_TRUE(Query(m_first, Last()));
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        const auto& records = line == 0 ? m_a : m_b;
        // Grouped by channel, the points are stored per profile and then per line, and each line's
        // logger supplies its own records. This is a different store from HistoryChartSeries,
        // which holds one sample per record for all lines.
        const LiveDataList& points = HistoryChannelSeries[2][static_cast<std::size_t>(line)];
        ASSERT_EQ(points.size(), static_cast<std::size_t>(kCount));
        auto record = records.begin();
        for (const LIVEDATA& p : points) {
            EXPECT_EQ(p.m_value, record->reading.analog[1]);
            EXPECT_EQ(p.m_time, Date(*record, "%Y-%m-%d %H:%M:%S"));
            ++record;
        }
        // The time window ends at the newest point and shows all of them.
        EXPECT_EQ(view.Chart()->m_shownPoints[static_cast<std::size_t>(line)].size(),
                  static_cast<std::size_t>(kCount));
    }
    // Both loggers end at the same time, so the last record of either one gives the expected text.
    EXPECT_EQ(view.Chart()->Block(2).m_latestTimeText, Date(m_a.back(), "%Y-%m-%d %H:%M:%S"));
}

TEST_F(HistoryEndToEnd, AListingQueryGivesOneRowPerRecordNewestOnTop) {
    ProfileDisplayModes[3] = CHistoryDataDlg::ModeListing;
    WriteListing(3, {"AAA001", "BBB002"});
    CHistoryDataDlg& view = Open();
    view.Fire(CHistoryDataDlg::ProfileButtonId(3));
    ASSERT_TRUE(Query(m_first, Last()));
    const auto rows = Rows(view.List());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(2 * kCount));
    // The loggers were read in key order, so the second logger's last record is on top.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Rows 0 to 7 belong to BBB002 and rows 8 to 15 to AAA001, each block running backwards in
        // time. Row 0 is m_b[7], row 7 is m_b[0], row 8 is m_a[7] and row 15 is m_a[0]. Since r %
        // kCount is at most 7, the index never falls below zero.
        const bool second = r < kCount;
        const auto& record = (second ? m_b : m_a)[kCount - 1 - r % kCount];
        SCOPED_TRACE(r);
        // Asserted, not merely expected, because the checks below index up to column 38 and a
        // shorter row would be read out of bounds.
        ASSERT_EQ(rows[r].size(), 39u);
        EXPECT_EQ(rows[r][0], "STD");
        EXPECT_EQ(rows[r][2], second ? "BBB002" : "AAA001");
        EXPECT_EQ(rows[r][3], second ? "Logger BBB002" : "Logger AAA001");
        EXPECT_EQ(rows[r][4], Date(record, "%d-%m-%Y %H:%M:%S"));
        EXPECT_EQ(rows[r][5], record.reading.analog[0]);
        EXPECT_EQ(rows[r][6], record.reading.analog[1]);
        // A channel the record does not carry is shown as the text NULL, not as an empty cell.
        EXPECT_EQ(rows[r][7], "NULL");
        EXPECT_EQ(rows[r][16], record.reading.pulse[0]);
        EXPECT_EQ(rows[r][24], record.reading.digital.substr(0, 1));
        EXPECT_EQ(rows[r][25], record.reading.digital.substr(1, 1));
        EXPECT_EQ(rows[r][26], "NULL");
        // The four relay columns are joined in order and compared with the relay text of the
        // record as a whole.
        EXPECT_EQ(rows[r][35] + rows[r][36] + rows[r][37] + rows[r][38], record.reading.relays);
    }
}

TEST_F(HistoryEndToEnd, ALoggerThatWasNotReadIsNamedWithItsTime) {
    ProfileDisplayModes[3] = CHistoryDataDlg::ModeListing;
    AddToBook("CCC003", 0); // port 1: nobody answers there
    WriteListing(3, {"AAA001", "CCC003"});
    CHistoryDataDlg& view = Open();
    view.Fire(CHistoryDataDlg::ProfileButtonId(3));
    // The query still completes when one of its loggers cannot be reached; the failure shows only
    // in the message checked below, and the records of AAA001 stay in the list.
    ASSERT_TRUE(Query(m_first, Last()));
    EXPECT_EQ(Rows(view.List()).size(), static_cast<std::size_t>(kCount));
    // Nothing at all was read from this logger, so the time named is the start of the range.
    EXPECT_EQ(m_prompts->Texts(), std::vector<std::string>{"Logger CCC003 was not read from " +
                                                           plat::FormatLocalTime("%d/%m/%Y %H:%M", m_first) +
                                                           " on (no connection)."});
}

TEST_F(HistoryEndToEnd, LoggersThatAnswerOddlyGiveEveryRecordTheyHoldAndTheTrueReason) {
    ProfileDisplayModes[3] = CHistoryDataDlg::ModeListing;
    // These two helpers name the same moment in two forms: at gives the time a reply carries,
    // asked the text of the request, to the minute. The extra argument is in seconds, so at(0,
    // 120) lies two minutes after the first record.
    const auto at = [this](int n, int extra = 0) { return FrameTimeOf(m_first + 300 * n + extra); };
    const auto asked = [this](int n, int extra = 0) {
        return plat::FormatLocalTime("%y%m%d%H%M", m_first + 300 * n + extra);
    };
    // Takes the record by value, so giving it another time leaves m_a and m_b untouched.
    const auto reply = [](const std::string& id, loggersim::StoredRecord r, loggersim::FrameTime t) {
        r.time = t;
        return RecordLine(id, r);
    };
    // Every five minutes, and one of two minutes past the first stored out of order, after the
    // second: asked for the third, the logger gives that one; the third comes when its time plus
    // the interval is asked for.
    std::map<std::string, std::string> outOfOrder;
    // The map answers by the time asked for, while this list keeps the order in which the lines
    // should arrive, which becomes the expected file content.
    std::vector<std::string> outOfOrderLines;
    for (int n = 0; n < kCount; ++n) {
        const std::string line = reply("OOO001", m_a[static_cast<std::size_t>(n)], at(n));
        // The exchange around the stray record: the request for m_first + 600 is answered with the
        // record of m_first + 120. The next request is that time plus 300, so m_first + 420, and
        // the answer to it is the record of m_first + 600. The download then goes on with m_first
        // + 900 as usual.
        if (n == 2) {
            const std::string stray = reply("OOO001", m_a[0], at(0, 120));
            outOfOrder[asked(2)] = stray;
            outOfOrderLines.push_back(stray);
            outOfOrder[asked(1, 120)] = line;
        } else {
            outOfOrder[asked(n)] = line;
        }
        // For n = 2 the stray line was added just before, so the third record follows it. The list
        // ends up with nine lines.
        outOfOrderLines.push_back(line);
    }
    // A record from before the range.
    const std::string early = reply("PPP002", m_a[0], at(-1));
    // One record, then junk.
    const std::string first = reply("QQQ003", m_a[0], at(0));
    // Every record of the range, and nothing newer.
    std::map<std::string, std::string> whole;
    std::vector<std::string> wholeLines;
    // The assignment yields the stored line, so the map and the list of expected lines receive the
    // same text in one step.
    for (int n = 0; n < kCount; ++n)
        wholeLines.push_back(whole[asked(n)] = reply("RRR004", m_b[static_cast<std::size_t>(n)], at(n)));
    // QQQ003 answers by a function instead of a map: the first time asked for gets a good record
    // and every other time an unreadable reply.
    ScriptedRecordLogger o(outOfOrder), p(std::map<std::string, std::string>{{asked(0), early}}),
        q([&](const std::string&t) { return t == asked(0) ? first : std::string("ERR:13,garbage\r\n"); }),
        r(whole);
    AddToBook("OOO001", o.Port());
    AddToBook("PPP002", p.Port());
    AddToBook("QQQ003", q.Port());
    AddToBook("RRR004", r.Port());
    WriteListing(3, {"OOO001", "PPP002", "QQQ003", "RRR004"});
    CHistoryDataDlg& view = Open();
    view.Fire(CHistoryDataDlg::ProfileButtonId(3));
    ASSERT_TRUE(Query(m_first, Last()));

    // The loggers are read in key order and their lines are appended to one file: nine of OOO001,
    // one each of PPP002 and QQQ003, and eight of RRR004, 19 in all. The early record of PPP002 is
    // kept in the file even though it ends the reading of that logger.
    std::vector<std::string> lines = outOfOrderLines;
    lines.push_back(early);
    lines.push_back(first);
    lines.insert(lines.end(), wholeLines.begin(), wholeLines.end());
    std::string file;
    for (const std::string& line : lines)
        file += line + "\r\r\n";
    EXPECT_EQ(ReadText(QueryFilePath()), file);
    // On screen: a row for each line, the newest line on top.
    const auto rows = Rows(view.List());
    ASSERT_EQ(rows.size(), lines.size());
    EXPECT_EQ(rows.back()[2], "OOO001");
    EXPECT_EQ(rows.back()[4], plat::FormatLocalTime("%d-%m-%Y %H:%M:%S", m_first));
    // The third record was asked for, put off by the stray one and delivered by a later request,
    // so this makes sure that it is shown once, neither lost nor doubled.
    const auto shown = std::count_if(rows.begin(), rows.end(), [&](const auto& row) {
        return row[2] == "OOO001" && row[4] == plat::FormatLocalTime("%d-%m-%Y %H:%M:%S", m_first + 600);
    });
    EXPECT_EQ(shown, 1);
    // All failures of one query come in a single message, one line per logger. PPP002 delivered
    // nothing within the range, so its time is the start; QQQ003 delivered its first record, so it
    // was not read from 300 seconds later on. OOO001 and RRR004 were read to the end and are not
    // mentioned.
    EXPECT_EQ(m_prompts->Texts(),
              std::vector<std::string>{"Logger PPP002 was not read from " +
                                       plat::FormatLocalTime("%d/%m/%Y %H:%M", m_first) +
                                       " on (it answered with a record of " +
                                       plat::FormatLocalTime("%d/%m/%Y %H:%M", m_first - 300) +
                                       ", before the range).\nLogger QQQ003 was not read from " +
                                       plat::FormatLocalTime("%d/%m/%Y %H:%M", m_first + 300) +
                                       " on (a reply that could not be read)."});
}

// ---- export, then import

class HistoryExportImport : public HistoryEndToEnd {
protected:
    // Exports to a folder of its own; returns the file written.
    std::string Export() {
        // The folder holds nothing but exports, so the one entry found in it must be the file just
        // written. A test that exported twice would break the count of one.
        const std::string folder = m_folder + "/exports";
        QDir().mkpath(QString::fromStdString(folder));
        // The answers are queued before the button is fired, because the prompts take them while
        // the command runs.
        m_prompts->fileAnswers.push_back(folder);
        m_prompts->boxAnswers.push_back(plat::IDYES);
        m_view->Fire(CHistoryDataDlg::IDC_EXPORT);
        const QStringList files = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1);
        // On failure an empty path is returned, as calling front on an empty list is undefined.
        // The check above cannot be an ASSERT, which GoogleTest allows only in functions that
        // return void.
        return files.empty() ? std::string() : folder + "/" + files.front().toStdString();
    }
    void Import(const std::string& path) {
        m_prompts->modalScripts.push_back(TypePath(path));
        m_view->Fire(CHistoryDataDlg::IDC_IMPORT);
    }
    // Flattens each sample with its time, date and all its values into one text, so that two
    // states of the chart can be compared as plain vectors and a mismatch prints readably.
    static std::vector<std::string> Samples(const TimeDataExList& list) {
        std::vector<std::string> out;
        for (const TIMEDATAEX& s : list) {
            std::string text = s.m_time + "|" + s.m_date;
            for (const std::string& v : s.m_values)
                text += "|" + v;
            out.push_back(text);
        }
        return out;
    }
    // Each text begins with the number of its line, so the same point on another line counts as
    // different.
    static std::vector<std::string> Points(const std::array<LiveDataList, ChartLineCount>& lines) {
        std::vector<std::string> out;
        for (std::size_t k = 0; k < lines.size(); ++k)
            for (const LIVEDATA& p : lines[k])
                out.push_back(std::to_string(k) + "|" + p.m_value + "|" + p.m_time + "|" + p.m_date);
        return out;
    }
};

TEST_F(HistoryExportImport, ListingRowsComeBackFromTheLogFile) {
    ProfileDisplayModes[3] = CHistoryDataDlg::ModeListing;
    WriteListing(3, {"AAA001", "BBB002"});
    CHistoryDataDlg& view = Open();
    view.Fire(CHistoryDataDlg::ProfileButtonId(3));
    ASSERT_TRUE(Query(m_first, Last()));
    const auto shown = Rows(view.List());
    // Read before the export, which removes the query file once its records are written.
    const std::string queryFile = ReadText(QueryFilePath());

    const std::string path = Export();
    EXPECT_EQ(path, m_folder + "/exports/L_Data_logs_" + Digits14(m_first) + "~" + Digits14(Last()) + ".log");
    // The header, then the query file byte for byte; the records left the query file.
    EXPECT_EQ(ReadText(path), "ID: AAA001;ID: BBB002;\r\r\n" + queryFile);
    EXPECT_FALSE(plat::FileExists(QueryFilePath()));
    // The list is emptied by the export, so the rows compared after the import can have come only
    // from the log file.
    EXPECT_EQ(view.List()->rowCount(), 0);

    Import(path);
    EXPECT_EQ(Rows(view.List()), shown);
    EXPECT_TRUE(m_prompts->Texts().size() == 1); // only the question of the export
}

TEST_F(HistoryExportImport, ChartSamplesOfOneLoggerComeBackFromTheLogFile) {
    ProfileDisplayModes[1] = CHistoryDataDlg::ModeChart;
    WriteChart(1, 0, "AAA001", {"A01", "A02"});
    CHistoryDataDlg& view = Open();
    view.Fire(CHistoryDataDlg::ProfileButtonId(1));
    ASSERT_TRUE(Query(m_first, Last()));
    const auto shown = Samples(HistoryChartSeries[1]);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kCount));

    const std::string path = Export();
    EXPECT_EQ(path.substr(path.rfind('/') + 1),
              "CS_Data_logs_" + Digits14(m_first) + "~" + Digits14(Last()) + ".log");
    EXPECT_EQ(ReadText(path).substr(0, 22), "ID:AAA001;CH:A01|A02|;");
    // As with the listing, the export takes the samples out of the chart, which proves that the
    // import brought them back.
    EXPECT_TRUE(HistoryChartSeries[1].empty());

    Import(path);
    EXPECT_EQ(Samples(HistoryChartSeries[1]), shown);
    EXPECT_EQ(ImportedChartKey, "AAA001");
    EXPECT_EQ(HistoryChartImported[1], 1);
    EXPECT_EQ(view.Chart()->m_lineSamples[1].size(), static_cast<std::size_t>(kCount));
}

TEST_F(HistoryExportImport, ChartPointsOfOneChannelComeBackFromTheLogFile) {
    ProfileDisplayModes[2] = CHistoryDataDlg::ModeChart;
    WriteChart(2, 1, "A01", {"AAA001", "", "BBB002"});
    CHistoryDataDlg& view = Open();
    view.Fire(CHistoryDataDlg::ProfileButtonId(2));
    ASSERT_TRUE(Query(m_first, Last()));
    const auto shown = Points(HistoryChannelSeries[2]);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(2 * kCount));

    const std::string path = Export();
    EXPECT_EQ(ReadText(path).substr(0, 26), "CH:A01;ID:AAA001|BBB002|;\r");
    // Only the number of points is compared with the state before, because the texts of Points
    // carry the line number and those of BBB002 change from 2 to 1. The values are checked per
    // line further down.
    Import(path);
    // Both loggers' points come back on the lines the file names.
    EXPECT_EQ(Points(HistoryChannelSeries[2]).size(), shown.size());
    EXPECT_EQ(view.Chart()->Block(2).m_lineIds[0], "AAA001");
    EXPECT_EQ(view.Chart()->Block(2).m_lineIds[1], "BBB002");
    std::vector<std::string> first, second;
    for (const LIVEDATA& p : HistoryChannelSeries[2][0])
        first.push_back(p.m_value);
    for (const LIVEDATA& p : HistoryChannelSeries[2][1])
        second.push_back(p.m_value);
    // The expected values come from the loggers' own records, so an error made alike by the
    // download and the import would still be noticed.
    std::vector<std::string> a, b;
    for (int n = 0; n < kCount; ++n) {
        a.push_back(m_a[static_cast<std::size_t>(n)].reading.analog[0]);
        b.push_back(m_b[static_cast<std::size_t>(n)].reading.analog[0]);
    }
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
}

} // namespace
