// The history view in a temporary program folder, on a host window that stands for the main
// window: it takes WM_HISTORY_DOWNLOAD and runs the real record download against simulated
// loggers. Scripted prompts answer the dialogs; the shared tables start as at program start.
#pragma once

#include "client/book/AddressBook.h"
#include "client/charts/CDrawChartEx.h"
#include "client/history/CHistoryDataDlg.h"
#include "client/history/CHistorySetupDlg.h"
#include "client/history/CImportDialog.h"
#include "client/history/HistoryGlobals.h"
#include "client/link/RecordDownload.h"
#include "client/records/ChartSeries.h"
#include "client/records/ClientGlobals.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/ClientFixture.h"
#include "support/Wait.h"
#include "tools/loggersim/NetFrame.h"
#include "tools/loggersim/NetSimulator.h"

#include <QDateEdit>
#include <QDir>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace historytest {

inline void WriteText(const std::string& path, const std::string& text) {
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(plat::WriteFileAtomic(path, text));
}

inline std::string ReadText(const std::string& path) {
    std::string bytes;
    plat::ReadFile(path, bytes);
    return bytes;
}

// Every history table, flag and choice as at program start.
inline void ResetHistoryState() {
    HistoryDataAnalysis.fill(0);
    HistoryChartImported.fill(0);
    ImportedChartKey.clear();
    HistoryQueryIds.clear();
    HistoryQueryStart.clear();
    HistoryQueryEnd.clear();
    HistoryZoomFlags.fill(-1);
    SplitStyleTable.fill(std::string());
    CofactorDisplayEnabled = 0;
    for (auto& profile : HistoryPaneData)
        for (auto& list : profile)
            list.clear();
    for (auto& list : HistoryChartSeries)
        list.clear();
    for (auto& profile : HistoryChannelSeries)
        for (auto& list : profile)
            list.clear();
}

// A local time as the record download's 14-digit text.
inline std::string Digits14(std::time_t t) {
    return plat::FormatLocalTime("%Y%m%d%H%M%S", t);
}

inline loggersim::FrameTime FrameTimeOf(std::time_t t) {
    const std::tm local = plat::LocalTime(t);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

inline std::time_t TimeOf(const loggersim::FrameTime& f) {
    std::tm t{};
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Records five minutes apart whose readings change from record to record: A01 10 + n, A02
// 20 + n / 2, P01 3 n, the inputs and relays alternating.
inline std::vector<loggersim::StoredRecord> VaryingRecords(std::time_t first, int count, double offset = 0) {
    std::vector<loggersim::StoredRecord> records;
    for (int n = 0; n < count; ++n) {
        loggersim::StoredRecord r;
        r.time = FrameTimeOf(first + 300 * n);
        char a1[32], a2[32];
        std::snprintf(a1, sizeof a1, "%.1f", 10 + n + offset);
        std::snprintf(a2, sizeof a2, "%.2f", 20 + n / 2.0 + offset);
        r.reading.analog = {a1, a2};
        r.reading.pulse = {std::to_string(3 * n)};
        r.reading.digital = n % 2 ? "10" : "01";
        r.reading.relays = n % 2 ? "1010" : "0101";
        records.push_back(r);
    }
    return records;
}

// The record reply the simulator sends for one stored record.
inline std::string RecordLine(const std::string& id, const loggersim::StoredRecord& record) {
    return loggersim::BuildRecordFrame(id, "001", 1, {record});
}

// The texts of a table's cells, row by row.
inline std::vector<std::vector<std::string>> Rows(const QTableWidget* table) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(r, c);
            row.push_back(item ? item->text().toStdString() : std::string());
        }
        rows.push_back(row);
    }
    return rows;
}

// Sets the time range of "History Setup" as a person picks it, then presses OK.
inline std::function<void(plat::Dialog&)> PickRange(std::time_t start, std::time_t end) {
    return [start, end](plat::Dialog& d) {
        const QDateTime from = QDateTime::fromSecsSinceEpoch(start);
        const QDateTime to = QDateTime::fromSecsSinceEpoch(end);
        d.ItemAs<QDateEdit>(CHistorySetupDlg::IDC_START_DATE)->setDate(from.date());
        d.ItemAs<QTimeEdit>(CHistorySetupDlg::IDC_START_TIME)->setTime(from.time());
        d.ItemAs<QDateEdit>(CHistorySetupDlg::IDC_END_DATE)->setDate(to.date());
        d.ItemAs<QTimeEdit>(CHistorySetupDlg::IDC_END_TIME)->setTime(to.time());
        d.Fire(plat::IDOK);
    };
}

// The import dialog with a typed path, then OK.
inline std::function<void(plat::Dialog&)> TypePath(const std::string& path) {
    return [path](plat::Dialog& d) {
        d.SetItemText(CImportDialog::IDC_PATH, path);
        d.Fire(plat::IDOK);
    };
}

// A double click as the window system delivers it: press, release, double click, release.
inline void DoubleClick(QWidget& widget, Qt::MouseButton button, const QPoint& at) {
    QWidget* top = widget.window();
    QTest::mouseDClick(top->windowHandle(), button, Qt::NoModifier, widget.mapTo(top, at));
}

// The pointer moved, pressed and released over the widget as the window system reports it.
inline void MoveTo(QWidget& widget, const QPoint& at) {
    QWidget* top = widget.window();
    QTest::mouseMove(top->windowHandle(), widget.mapTo(top, at));
}
inline void Press(QWidget& widget, Qt::MouseButton button, const QPoint& at) {
    QWidget* top = widget.window();
    QTest::mousePress(top->windowHandle(), button, Qt::NoModifier, widget.mapTo(top, at));
}
inline void Release(QWidget& widget, Qt::MouseButton button, const QPoint& at) {
    QWidget* top = widget.window();
    QTest::mouseRelease(top->windowHandle(), button, Qt::NoModifier, widget.mapTo(top, at));
}

// Stands for the main window: a download request starts the real record download.
class HostWindow : public plat::Window {
public:
    HostWindow() {
        OnMessage(WM_HISTORY_DOWNLOAD, [this](plat::WPARAM, plat::LPARAM code) -> plat::LRESULT {
            downloadRequests.push_back(code);
            if (code == 1 && runDownload)
                download.StartDownload();
            return 0;
        });
        OnMessage(WM_DOWNLOAD_PROGRESS, [](plat::WPARAM, plat::LPARAM) -> plat::LRESULT { return 0; });
    }
    ~HostWindow() override { ClosePort(); }
    CRecordDownload download;
    bool runDownload = true;
    std::vector<plat::LPARAM> downloadRequests;
};

class HistoryFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        ResetHistoryState();
        g_Settings.RunMode = 1;
        g_Settings.LinkMode = 1;
        g_LinkStopped = false;
        g_ActiveLinkRunning = true;
        m_prompts = std::make_unique<plat::ScriptedPrompts>();
        m_host = std::make_unique<HostWindow>();
        m_host->resize(942, 525);
        m_view = std::make_unique<CHistoryDataDlg>();
        m_view->SetMainWindow(m_host.get());
        m_view->SetScreenSize(QSize(942, 525 + 84));
        m_host->download.mainWindow = m_host->Port();
        m_host->download.historyView = m_view->Port();
        m_host->download.SetTimingForTest(3000, 1);
    }
    void TearDown() override {
        m_sim.reset();
        m_view.reset();
        m_host.reset();
        m_prompts.reset();
        ResetHistoryState();
        ClientFixture::TearDown();
    }

    // Opens the view as the main window's page; the profiles' modes must be set before.
    CHistoryDataDlg& Open() {
        m_view->Create(m_host.get());
        m_view->setGeometry(0, 0, 942, 525);
        m_host->show();
        m_view->show();
        return *m_view;
    }

    std::string ProfileFolder() const { return m_folder + "/Direct_Mode/ProfilePage_One"; }
    // A split-screen pane's settings file.
    void WritePane(int profile, int pane, const std::string& device, const std::string& channel,
                   const std::string& extra = std::string()) {
        WriteText(ProfileFolder() + "/ChartFolder" + std::to_string(profile) + "/Chart" +
                      std::to_string(pane) + ".ini",
                  "[Device]\r\nID=" + device + "\r\n[Channel]\r\nID=" + channel +
                      "\r\n[Chart-Style]\r\nStyle=101\r\n[Y-Rangle]\r\nMaxRange=40\r\nMinRange=0\r\n" +
                      extra);
    }
    // A chart-graphics profile: grouping 0 (one logger, its channels) or 1 (one channel, loggers).
    void WriteChart(int profile, int grouping, const std::string& subject,
                    const std::vector<std::string>& lines) {
        const std::string folder = ProfileFolder() + "/GraphicsFolder" + std::to_string(profile);
        WriteText(folder + "/ChartConfig.ini", "[CHART_TYPE]\r\nType=" + std::to_string(grouping) +
                                                   "\r\nDraw=0\r\nChannel=" + subject + "\r\n");
        std::string file =
            "[CHART_COLOR]\r\nSystem=200200200\r\n[CHART_TIME]\r\nInterval=300\r\n[CH_SELECT]\r\n";
        for (std::size_t i = 0; i < lines.size(); ++i)
            file += "CH" + std::to_string(i) + "=" + lines[i] + "\r\n";
        file += "[CH_COLOR]\r\n";
        const char* colours[] = {"255160000", "000200255", "080220080", "240060200"};
        for (std::size_t i = 0; i < lines.size(); ++i)
            file += "CH" + std::to_string(i) + "=" + colours[i % 4] + "\r\n";
        WriteText(folder + "/" + subject + ".ini", file);
    }
    void WriteListing(int profile, const std::vector<std::string>& ids) {
        std::string file = "[DEVICE_ID]\r\n";
        for (const std::string& id : ids)
            file += id + "=" + id + "\r\n";
        WriteText(ProfileFolder() + "/ListingID" + std::to_string(profile) + ".ini", file);
    }
    static void AddToBook(const std::string& id, uint16_t port, const std::string& type = "WIFI") {
        ASSERT_TRUE(AddDeviceBookEntry(id, "Logger " + id, type, "000000", "000000", "127.0.0.1",
                                       port ? std::to_string(port) : "1"));
        ASSERT_TRUE(AddChannelBookEntry(id));
    }

    // Simulated loggers that answer record requests, entered in the address book.
    void
    StartLoggers(const std::vector<std::pair<std::string, std::vector<loggersim::StoredRecord>>>& loggers) {
        std::vector<loggersim::NetLogger> list;
        for (const auto& [id, records] : loggers) {
            loggersim::NetLogger logger;
            logger.deviceId = id;
            logger.reading.analog = {"1", "2"};
            logger.uploadIntervalMs = 0;
            logger.listen = true;
            logger.intervalCode = 1;
            logger.records = records;
            list.push_back(logger);
        }
        m_sim = std::make_unique<loggersim::NetSimulator>(list);
        std::string error;
        ASSERT_TRUE(m_sim->Start(&error)) << error;
        for (const auto& [id, records] : loggers)
            AddToBook(id, m_sim->ListenPort(id));
    }
    // Presses the query button with the range picked; true once the download has ended and the
    // view has been told.
    bool Query(std::time_t start, std::time_t end) {
        m_prompts->modalScripts.push_back(PickRange(start, end));
        m_view->Fire(CHistoryDataDlg::IDC_QUERY);
        return WaitUntil([&] { return HistoryDownloadIdle.load() && !m_host->download.Running(); }, 30000);
    }

    std::unique_ptr<plat::ScriptedPrompts> m_prompts;
    std::unique_ptr<HostWindow> m_host;
    std::unique_ptr<CHistoryDataDlg> m_view;
    std::unique_ptr<loggersim::NetSimulator> m_sim;
};

} // namespace historytest
