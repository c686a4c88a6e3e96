// The record download of a history query, the road a person takes: Corvane's main window
// (offscreen) polling in active mode, "History", a data-list profile, the query button and
// "History Setup" with an hour's range, the download, the list filled from the query file. The
// loggers are simulated on loopback (each on its own port, answering every record request with
// its first record at or after the time asked, after a reply delay like a logger's network
// module). One logger's query, then the query of fifty, in the same run: the time of fifty
// against the time of one, and the query file against the records the loggers hold (every one,
// once, logger after logger). With --check the exit code tells whether a goal was missed.
#include "bench/support/Goals.h"
#include "bench/support/ProcessFigures.h"
#include "bench/support/UiWait.h"
#include "client/app/CDatalogClientDlg.h"
#include "client/book/AddressBook.h"
#include "client/history/CHistoryDataDlg.h"
#include "client/history/CHistorySetupDlg.h"
#include "client/link/RecordDownload.h"
#include "client/records/ClientGlobals.h"
#include "client/records/TextTriple.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tools/loggersim/NetFrame.h"
#include "tools/loggersim/NetSimulator.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QTableWidget>
#include <QTimeEdit>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLoggers = 50;
constexpr int kIntervalCode = 5; // a record a minute
constexpr int kRecordSeconds = 60;
constexpr int kReplyDelayMs = 200; // a logger's answer through its network module
constexpr double kGoalRatio = 2.0; // fifty loggers in at most twice the time of one

std::string LoggerId(int n) {
    char id[16];
    std::snprintf(id, sizeof id, "H%05d", n + 1);
    return id;
}

loggersim::FrameTime FrameTimeOf(std::time_t t) {
    const std::tm local = plat::LocalTime(t);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void WriteCrLf(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    plat::WriteFileAtomic(path, text);
}

// "History Setup" as a person fills it in: the range, then OK.
void PickRange(plat::Dialog& d, std::time_t start, std::time_t end) {
    const QDateTime from = QDateTime::fromSecsSinceEpoch(start);
    const QDateTime to = QDateTime::fromSecsSinceEpoch(end);
    d.ItemAs<QDateEdit>(CHistorySetupDlg::IDC_START_DATE)->setDate(from.date());
    d.ItemAs<QTimeEdit>(CHistorySetupDlg::IDC_START_TIME)->setTime(from.time());
    d.ItemAs<QDateEdit>(CHistorySetupDlg::IDC_END_DATE)->setDate(to.date());
    d.ItemAs<QTimeEdit>(CHistorySetupDlg::IDC_END_TIME)->setTime(to.time());
    d.Fire(plat::IDOK);
}

struct QueryFigures {
    double seconds = 0;
    bool finished = false;
    std::size_t lines = 0, expectedLines = 0;
    bool exact = false; // the file holds every record once, logger after logger, byte for byte
    int rows = 0;       // of the history view's data list
    std::size_t heldBytes = 0, spilled = 0;
    std::vector<std::string> notices;
};

std::size_t CountLines(const std::string& bytes) {
    std::size_t n = 0;
    for (char c : bytes)
        n += c == '\n';
    return n;
}

} // namespace

int main(int argc, char** argv) {
    bench::Goals goals(argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    plat::ScriptedPrompts prompts;
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("corvane-bench-history-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    plat::SetExeFolderForTest(folder);

    // The range: an hour that ended two hours ago; the loggers hold half an hour more on each side.
    const std::time_t now = std::time(nullptr);
    const std::time_t start = now - now % 60 - 3 * 3600;
    const std::time_t end = start + 3600;
    const int inRange = 3600 / kRecordSeconds + 1;
    std::vector<loggersim::NetLogger> loggers;
    for (int n = 0; n < kLoggers; ++n) {
        loggersim::NetLogger logger;
        logger.deviceId = LoggerId(n);
        logger.enquiryPassword = "471302";
        logger.reading.analog = {std::to_string(20 + n) + ".5", "3.20"};
        logger.reading.digital = "10";
        logger.reading.relays = "0000";
        logger.uploadIntervalMs = 0;
        logger.listen = true;
        logger.intervalCode = kIntervalCode;
        logger.records =
            loggersim::MakeRecords(FrameTimeOf(start - 1800), inRange + 60, kIntervalCode, logger.reading);
        logger.fault = loggersim::NetFault::SlowAnswer;
        logger.slowMs = kReplyDelayMs;
        loggers.push_back(logger);
    }
    loggersim::NetSimulator sim(loggers);
    std::string error;
    if (!sim.Start(&error)) {
        std::printf("bench_history: the loggers cannot start: %s\n", error.c_str());
        return 1;
    }

    // The program folder as the program keeps it: active link polling once a day, Auto Run;
    // profile 1 lists the first logger, profile 2 all fifty.
    g_Settings = SystemSettings();
    g_Settings.LinkMode = 1;
    g_Settings.AutoLogin = 1;
    g_Settings.ClientProtocol = 1;
    g_Settings.UploadInterval = "24 Hour";
    WriteSystemSettings(folder);
    TextTriple triple;
    triple.First = folder;
    SetDeviceBookFile(triple.First, "addressbook.xml");
    SetChannelBookFile(triple.First, "devicDataInfo.xml");
    for (const auto& logger : loggers) {
        AddDeviceBookEntry(logger.deviceId, "Logger " + logger.deviceId, "WIFI", "000000",
                           logger.enquiryPassword, "127.0.0.1",
                           std::to_string(sim.ListenPort(logger.deviceId)));
        AddChannelBookEntry(logger.deviceId);
    }
    const std::string page = plat::JoinPath(folder, "Direct_Mode/ProfilePage_One");
    WriteCrLf(page + "/ChartMode.ini", {"[Mode0]", "Chart_Mode=3", "[Mode1]", "Chart_Mode=3"});
    WriteCrLf(page + "/ListingID0.ini", {"[DEVICE_ID]", loggers[0].deviceId + "=" + loggers[0].deviceId});
    std::vector<std::string> all = {"[DEVICE_ID]"};
    for (const auto& logger : loggers)
        all.push_back(logger.deviceId + "=" + logger.deviceId);
    WriteCrLf(page + "/ListingID1.ini", all);

    std::printf("bench_history: a history query of the data list in Corvane's main window (offscreen, "
                "active link), %d simulated loggers on loopback, each holding an hour of records a "
                "minute apart in the range (%d) and answering each request after %d ms; the program's "
                "own pause of 500 ms before each request\n",
                kLoggers, inRange, kReplyDelayMs);
    std::printf("%s\n\n", bench::MachineLoad().c_str());

    int status = 0;
    {
        CDatalogClientDlg dlg;
        dlg.SetScreenRect(QRect(0, 0, 1366, 768));
        dlg.Create(nullptr);
        if (!bench::RunUntil([] { return g_ActiveLinkRunning.load(); }, 30000)) {
            std::printf("bench_history: the active link did not start\n");
            return 1;
        }
        dlg.Fire(CDatalogClientDlg::IDC_HISTORY_BUTTON);
        CHistoryDataDlg& history = dlg.HistoryView();

        auto query = [&](int profile, int count) {
            QueryFigures f;
            history.Fire(CHistoryDataDlg::ProfileButtonId(profile));
            prompts.Clear();
            prompts.modalScripts.push_back([&](plat::Dialog& d) { PickRange(d, start, end); });
            const auto began = Clock::now();
            history.Fire(CHistoryDataDlg::IDC_QUERY);
            f.finished = bench::RunUntil(
                [&] { return HistoryDownloadIdle.load() && !dlg.Download().Running(); }, 900000);
            f.seconds = std::chrono::duration<double>(Clock::now() - began).count();
            std::string expected;
            for (int n = 0; n < count; ++n) {
                const auto& logger = loggers[static_cast<std::size_t>(n)];
                for (std::size_t r = 0; r < logger.records.size(); ++r) {
                    const std::time_t at = start - 1800 + kRecordSeconds * static_cast<std::time_t>(r);
                    if (at >= start && at <= end)
                        expected += loggersim::BuildRecordFrame(logger.deviceId, "001", kIntervalCode,
                                                                {logger.records[r]}) +
                                    "\r\r\n";
                }
            }
            std::string bytes;
            plat::ReadFile(QueryFilePath(), bytes);
            f.lines = CountLines(bytes);
            f.expectedLines = CountLines(expected);
            f.exact = bytes == expected;
            f.rows = history.List() ? history.List()->rowCount() : 0;
            f.heldBytes = dlg.Download().PeakHeldBytes();
            f.spilled = dlg.Download().LoggersSpilled();
            f.notices = prompts.Texts();
            return f;
        };
        const QueryFigures one = query(0, 1);
        const QueryFigures fifty = query(1, kLoggers);

        auto row = [](const char* what, const std::string& figure) {
            std::printf("  %-66s %18s\n", what, figure.c_str());
        };
        auto seconds = [](double s) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f s", s);
            return std::string(text);
        };
        const double floor = inRange * (0.5 + kReplyDelayMs / 1000.0);
        row("one logger's query, from the query button to the list", seconds(one.seconds));
        row("  the protocol's least: pause and reply delay of each record", seconds(floor));
        row("fifty loggers' query, the same", seconds(fifty.seconds));
        row("  one after another (fifty times one logger's)", seconds(kLoggers * one.seconds));
        const double ratio = fifty.seconds / std::max(one.seconds, 1e-9);
        char figure[32];
        std::snprintf(figure, sizeof figure, "%.2f x", ratio);
        char goal[32];
        std::snprintf(goal, sizeof goal, "<= %.1f x", kGoalRatio);
        goals.Judge("fifty loggers against one, time of the query", figure, goal,
                    one.finished && fifty.finished && ratio <= kGoalRatio);
        for (const auto* f : {&one, &fifty}) {
            const bool isOne = f == &one;
            char what[96], lines[48];
            std::snprintf(what, sizeof what, "%s: records in the query file against those held in the range",
                          isOne ? "one logger" : "fifty loggers");
            std::snprintf(lines, sizeof lines, "%zu / %zu", f->lines, f->expectedLines);
            goals.Judge(what, lines, "all, in order", f->finished && f->exact && f->notices.empty());
            std::snprintf(lines, sizeof lines, "%d", f->rows);
            row(isOne ? "  rows of the data list" : "  rows of the data list ", lines);
            for (const std::string& notice : f->notices)
                std::printf("    told: %s\n", notice.c_str());
        }
        char held[48];
        std::snprintf(held, sizeof held, "%.1f KiB", static_cast<double>(fifty.heldBytes) / 1024.0);
        row("fifty loggers: most records held in memory until their turn", held);
        std::snprintf(held, sizeof held, "%zu", fifty.spilled);
        row("  loggers whose records went to a file of their own", held);
        std::snprintf(held, sizeof held, "%.1f MiB", static_cast<double>(bench::ResidentKb()) / 1024.0);
        row("resident memory of the process at the end", held);
        status = goals.ExitCode();
        dlg.SendMessage(WM_LINK_STOP, 0, 0);
    }
    sim.Stop();
    plat::SetExeFolderForTest("");
    std::filesystem::remove_all(folder);
    return status;
}
