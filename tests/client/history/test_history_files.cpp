// Export, import and snapshot: the .log file's name, header and bytes; the query file kept until
// its records are written whole; the import's checks, the typed path, the lines it replaces;
// the snapshot in the format its name says.
#include "HistoryTestSupport.h"

#include "client/charts/CChartChInfoDisplay.h"

#include <QImageReader>

namespace {

using namespace historytest;
using D = CHistoryDataDlg;

// Two replies of one logger that carry A01 and A03 but not A02, with different values, so a test
// can tell which reply and which channel a value came from.
const std::string kReply = "#STD:AAA001,001;TM:2403051000;T:1;D:1;A01:21.5;A03:7;#";
const std::string kReply2 = "#STD:AAA001,001;TM:2403051005;T:1;D:1;A01:22.5;A03:8;#";

// Tests the file commands without any logger: the query file is written by hand, and the log files
// go to a folder that starts out empty.
class HistoryFiles : public HistoryFixture {
protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        // With the download switched off, nothing overwrites the query file that the tests put in
        // place themselves.
        m_host->runDownload = false;
        // The range of the last query makes up the names of the exported files, so fixed texts
        // give names known beforehand.
        HistoryQueryStart = "20240305100000";
        HistoryQueryEnd = "20240305110000";
        m_out = m_folder + "/out";
        QDir().mkpath(QString::fromStdString(m_out));
    }
    void QueryFile() { WriteText(QueryFilePath(), kReply + "\r\r\n" + kReply2 + "\r\r\n"); }
    // Export with the folder chosen and the question answered.
    void Export(std::optional<std::string> folder, int answer = plat::IDYES) {
        // The question comes only after a folder was chosen. An answer queued for a cancelled
        // chooser would be left over and taken by the next question.
        if (folder)
            m_prompts->boxAnswers.push_back(answer);
        m_prompts->fileAnswers.push_back(folder);
        m_view->Fire(D::IDC_EXPORT);
    }
    void Import(const std::string& path) {
        m_prompts->modalScripts.push_back(TypePath(path));
        m_view->Fire(D::IDC_IMPORT);
    }
    std::string m_out;
};

TEST_F(HistoryFiles, ListingExportNamesTheQueriedLoggers) {
    ProfileDisplayModes[0] = D::ModeListing;
    // The header takes its loggers from the query's ids, not from the records: the file says 12
    // and 34 although both replies are from AAA001.
    HistoryQueryIds = {{0, "12"}, {1, "34"}};
    Open();
    QueryFile();
    Export(m_out);
    const std::string path = m_out + "/L_Data_logs_20240305100000~20240305110000.log";
    EXPECT_EQ(m_prompts->Texts(), std::vector<std::string>{"File Save Path is :   " + path + "    "});
    // The low four bits of a message box style select its buttons; the mask drops the bits for the
    // icon and the rest.
    EXPECT_EQ(m_prompts->Boxes()[0].style & 0xF, plat::MB_YESNO);
    EXPECT_EQ(ReadText(path), "ID: 12;ID: 34;\r\r\n" + kReply + "\r\r\n" + kReply2 + "\r\r\n");
    EXPECT_FALSE(plat::FileExists(QueryFilePath()));
    // A second export finds nothing to move.
    m_prompts->Clear();
    // No answers are queued, and no question may appear: the first export has removed the query
    // file.
    m_view->Fire(D::IDC_EXPORT);
    EXPECT_TRUE(m_prompts->Texts().empty());
}

TEST_F(HistoryFiles, ChartExportHeadersNameTitleAndLines) {
    ProfileDisplayModes[0] = D::ModeChart;
    ProfileDisplayModes[1] = D::ModeChart;
    WriteChart(0, 1, "A03", {"AAA001", "", "BBB002"});
    WriteChart(1, 0, "AAA001", {"A01", "A03"});
    Open();
    QueryFile();
    Export(m_out);
    EXPECT_EQ(ReadText(m_out + "/CM_Data_logs_20240305100000~20240305110000.log").substr(0, 28),
              "CH:A03;ID:AAA001|BBB002|;\r\r\n");
    m_view->Fire(D::ProfileButtonId(1));
    // The first export removed the query file, so it has to be written again for the second
    // profile.
    QueryFile();
    Export(m_out);
    EXPECT_EQ(ReadText(m_out + "/CS_Data_logs_20240305100000~20240305110000.log").substr(0, 25),
              "ID:AAA001;CH:A01|A03|;\r\r\n");
}

TEST_F(HistoryFiles, TheQueryFileStaysUntilItsRecordsAreWrittenWhole) {
    ProfileDisplayModes[0] = D::ModeListing;
    D& view = Open();
    QueryFile();
    view.SendMessage(WM_HISTORY_COMMAND, 1, 4);
    ASSERT_EQ(view.List()->rowCount(), 3);
    Export(std::nullopt); // the folder chooser cancelled
    // Declining the question is the second way to stop an export, after the cancelled chooser
    // above. Each of the three attempts must leave the query file, the rows and the output folder
    // as they were, which is checked once at the end.
    Export(m_out, plat::IDNO);
    // A folder that cannot be written.
    const std::string gone = m_folder + "/no/such/folder";
    Export(gone);
    const std::string path = gone + "/L_Data_logs_20240305100000~20240305110000.log";
    EXPECT_EQ(m_prompts->Texts().back(), "Export data fail. " + path + " cannot be written.");
    EXPECT_EQ(ReadText(QueryFilePath()), kReply + "\r\r\n" + kReply2 + "\r\r\n");
    EXPECT_EQ(view.List()->rowCount(), 3);
    EXPECT_TRUE(QDir(QString::fromStdString(m_out)).isEmpty());
}

TEST_F(HistoryFiles, ImportChecksTheNameOfTheModeAndTakesATypedPath) {
    ProfileDisplayModes[0] = D::ModeChart;
    WriteChart(0, 0, "AAA001", {"A01"});
    D& view = Open();
    const std::string cm = m_out + "/CM_Data_logs_x.log";
    WriteText(cm, "CH:A01;ID:AAA001|;\r\r\n" + kReply + "\r\r\n");
    // The profile is grouped by logger and so takes files that begin with CS_. A CM_ file is
    // refused by its name, although its content is well formed, and the chart keeps its title.
    Import(cm);
    EXPECT_EQ(m_prompts->Texts(), std::vector<std::string>{"File format is error!"});
    EXPECT_TRUE(HistoryChartSeries[0].empty());
    EXPECT_EQ(view.Chart()->Block(0).m_title, "AAA001");

    // A typed path to a valid file is imported as a chosen one is.
    m_prompts->Clear();
    const std::string cs = m_out + "/CS_Data_logs_x.log";
    WriteText(cs, "ID:AAA001;CH:A03|;\r\r\n" + kReply + "\r\r\n" + kReply2 + "\r\r\n");
    Import(cs);
    EXPECT_TRUE(m_prompts->Texts().empty());
    ASSERT_EQ(HistoryChartSeries[0].size(), 2u);
    // The file names A03 as its only channel, so place 0 holds the value of A03 and not that of
    // A01. The last sample is from the second reply, hence 8.
    EXPECT_EQ(HistoryChartSeries[0].back().m_values[0], "8");

    // Chosen with "Brower".
    HistoryChartSeries[0].clear();
    m_prompts->fileAnswers.push_back(cs);
    // The script runs while the import dialog is open: it browses, which takes the queued file
    // answer, checks that only the bare file name is displayed, and accepts. The series was
    // cleared before, so the two samples must be new ones.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        d.Fire(CImportDialog::IDC_BROWSE);
        EXPECT_EQ(static_cast<CImportDialog&>(d).m_fileName, "CS_Data_logs_x.log");
        d.Fire(plat::IDOK);
    });
    view.Fire(D::IDC_IMPORT);
    EXPECT_EQ(HistoryChartSeries[0].size(), 2u);
}

TEST_F(HistoryFiles, AnImportOfThreeChannelsReplacesThreeOfFiveLines) {
    ProfileDisplayModes[0] = D::ModeChart;
    ProfileDisplayModes[1] = D::ModeChart;
    WriteChart(0, 0, "AAA001", {"A01", "A02", "A03", "A04", "A05"});
    D& view = Open();
    const std::string cs = m_out + "/CS_Data_logs_x.log";
    WriteText(cs, "ID:BBB002;CH:A07|A08|A09|;\r\r\n" + kReply + "\r\r\n");
    Import(cs);
    const ChartProfileBlock& block = view.Chart()->Block(0);
    EXPECT_EQ(block.m_title, "BBB002");
    EXPECT_EQ(std::vector<std::string>(block.m_lineIds.begin(), block.m_lineIds.begin() + 6),
              (std::vector<std::string>{"A07", "A08", "A09", "A04", "A05", ""}));
    EXPECT_EQ(view.Legend()->m_items[0][2], "A09");
    EXPECT_EQ(view.Legend()->m_titles[0], "BBB002");
    EXPECT_EQ(HistoryChartImported[0], 1);

    // Back from another profile: the settings name another logger, so the imported data go.
    view.Fire(D::ProfileButtonId(1));
    // Leaving the profile does not drop the import; that happens on the way back, when its
    // settings are read again.
    EXPECT_EQ(HistoryChartImported[0], 1);
    ASSERT_EQ(HistoryChartSeries[0].size(), 0u); // A01 of the reply is no line of BBB002's file
    // The import gave no samples, so one is planted here. Without it the check for an empty series
    // below would pass even if nothing were cleared.
    HistoryChartSeries[0].resize(1);
    view.Fire(D::ProfileButtonId(0));
    EXPECT_TRUE(HistoryChartSeries[0].empty());
    EXPECT_EQ(HistoryChartImported[0], 0);
    EXPECT_EQ(view.Chart()->Block(0).m_title, "AAA001");
}

TEST_F(HistoryFiles, FilesThatAreNoLogFilesChangeNothing) {
    ProfileDisplayModes[0] = D::ModeListing;
    D& view = Open();
    QueryFile();
    view.SendMessage(WM_HISTORY_COMMAND, 1, 4);
    // The rows loaded from the query file are the reference for every refused import that follows.
    const auto rows = Rows(view.List());
    Import(m_out + "/L_missing.log");
    EXPECT_EQ(m_prompts->Texts().back(), "Import data fail. " + m_out + "/L_missing.log cannot be read.");
    WriteText(m_out + "/L_empty.log", "");
    Import(m_out + "/L_empty.log");
    EXPECT_EQ(m_prompts->Texts().back(), "File format is error!");
    // A header alone: no record, the rows stay.
    WriteText(m_out + "/L_header.log", "ID: AAA001;\r\r\n");
    Import(m_out + "/L_header.log");
    EXPECT_EQ(m_prompts->Texts().size(), 2u);
    // This file was never written, yet the message is about the format and not about reading: the
    // prefix of the name is checked before the file is opened.
    Import(m_out + "/CS_wrong.log");
    EXPECT_EQ(m_prompts->Texts().back(), "File format is error!");
    EXPECT_EQ(Rows(view.List()), rows);
    // Files under a log's name that hold something else: not a row is added.
    const std::pair<const char*, std::string> others[] = {
        {"L_notes.log", "Shopping list\r\nbread;milk\r\n"},
        {"L_text.log", "ID: AAA001;\r\r\nhello world\r\r\n" + kReply + "\r\r\n"},
        {"L_cut.log", "ID: AAA001;\r\r\n" + kReply.substr(0, 20) + "\r\r\n"},
        {"L_chart.log", "ID:AAA001;CH:A01|;\r\r\n" + kReply + "\r\r\n"},
    };
    for (const auto& [name, bytes] : others) {
        m_prompts->Clear();
        WriteText(m_out + "/" + name, bytes);
        Import(m_out + "/" + name);
        EXPECT_EQ(m_prompts->Texts(), std::vector<std::string>{"File format is error!"}) << name;
        EXPECT_EQ(Rows(view.List()), rows) << name;
    }
    // A log with a blank line among its records is still a log.
    m_prompts->Clear();
    WriteText(m_out + "/L_blank.log", "ID: AAA001;\r\r\n" + kReply + "\r\r\n\r\r\n" + kReply2 + "\r\r\n");
    Import(m_out + "/L_blank.log");
    EXPECT_TRUE(m_prompts->Texts().empty());
    // Two rows, one per record: the import replaces the earlier rows instead of adding to them,
    // and the blank line gives none.
    EXPECT_EQ(view.List()->rowCount(), 2);
}

TEST_F(HistoryFiles, TheSnapshotIsWrittenInTheFormatItsNameSays) {
    ProfileDisplayModes[0] = D::ModeHmi;
    Open();
    m_prompts->fileAnswers.push_back(m_out + "/view.jpeg");
    m_view->Fire(D::IDC_SNAPSHOT);
    EXPECT_EQ(m_prompts->Texts(), std::vector<std::string>{"Save image successfully."});
    // One snapshot leaves two pictures, a copy in the program folder and the file chosen, both as
    // large as the view.
    for (const std::string& path : {m_folder + "/History_data.jpeg", m_out + "/view.jpeg"}) {
        QImageReader reader(QString::fromStdString(path));
        EXPECT_EQ(reader.format(), "jpeg") << path;
        EXPECT_EQ(reader.size(), m_view->size()) << path;
    }
    m_prompts->fileAnswers.push_back(m_out + "/view.png");
    m_view->Fire(D::IDC_SNAPSHOT);
    EXPECT_EQ(QImageReader(QString::fromStdString(m_out + "/view.png")).format(), "png");
    // Cancelled: no message, the picture in the program folder stays.
    m_prompts->Clear();
    // No file answer is queued this time, which the chooser treats as cancelled.
    m_view->Fire(D::IDC_SNAPSHOT);
    EXPECT_TRUE(m_prompts->Texts().empty());
    EXPECT_TRUE(plat::FileExists(m_folder + "/History_data.jpeg"));
}

} // namespace
