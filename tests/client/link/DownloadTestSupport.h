// The record download against simulated loggers: a temporary program folder, a main window
// that records the bar and the history view's messages, the query of g_HistoryQueryDevices and
// the query file's bytes.
#pragma once

#include "LinkTestSupport.h"

#include "client/link/RecordDownload.h"
#include "tools/loggersim/NetFrame.h"
#include "tools/loggersim/NetSimulator.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A record reply of `id` with `fields` between its head and its end.
inline std::string Std(const std::string& fields, const std::string& id = "AAA001") {
    // The fields bring their own closing semicolon: Std("T:1;") gives "#STD:AAA001,001;T:1;#".
    return "#STD:" + id + ",001;" + fields + "#";
}

// A record of five-minute logging at `tm` (YYMMDDhhmm) with one reading.
inline std::string Record(const std::string& id, const std::string& tm, const std::string& value) {
    // The id comes first here but last in Std, and both are strings, so a swap would still
    // compile.
    return Std("TM:" + tm + ";T:1;D:1;A01:" + value + ";", id);
}

// A test calls StartLoggers, then Query for each logger to be asked, then Run, or Start and
// Finished when it has something to do in between.
class DownloadTest : public LinkFixture {
protected:
    void SetUp() override {
        LinkFixture::SetUp();
        m_download = std::make_unique<CRecordDownload>();
        m_download->mainWindow = m_main.Port();
        m_download->historyView = m_main.Port();
        m_download->SetTimingForTest(300, 2);
        g_ActiveLinkRunning = true;
        // Notes the idle flag at the moment the history view is told, so a test can check which of
        // the two came first.
        m_main.onMessage = [this](const RecordingMainWindow::Message& m) {
            if (m.msg == WM_HISTORY_COMMAND)
                m_idleWhenTold.push_back(HistoryDownloadIdle.load());
        };
    }
    void TearDown() override {
        // The download goes first, while its loggers still exist. The simulator must go here too:
        // its event sink uses m_eventMutex and m_events, which are declared after m_sim and so
        // would be destroyed before it.
        m_download.reset();
        m_sim.reset();
        LinkFixture::TearDown();
    }
    void StartLoggers(std::vector<loggersim::NetLogger> loggers) {
        for (auto& l : loggers)
            l.listen = true;
        m_sim = std::make_unique<loggersim::NetSimulator>(loggers);
        // Set before Start so that no early event is missed. Ports are asked for only after Start.
        m_sim->SetEventSink([this](const std::string& line) {
            std::lock_guard lock(m_eventMutex);
            m_events.push_back(line);
        });
        ASSERT_TRUE(m_sim->Start());
        for (const auto& l : loggers)
            AddToBook(l, m_sim->ListenPort(l.deviceId));
    }
    void Query(const std::string& id, uint16_t port, const std::string& start, const std::string& end) {
        DeviceEntry e;
        e.m_dataType = "WIFI";
        e.m_deviceId = id;
        e.m_enquiryPassword = "000000";
        e.m_deviceIp = "127.0.0.1";
        e.m_devicePort = std::to_string(port);
        e.m_startTime = start;
        e.m_endTime = end;
        // Keyed by id, so a second query for the same logger replaces the first.
        g_HistoryQueryDevices[id] = e;
    }
    bool Run(int timeoutMs = 20000) {
        Start();
        return Finished(timeoutMs);
    }
    void Start() {
        LiveFramesBlocked = true;
        m_download->StartDownload();
        // The flag must be down when StartDownload returns; otherwise Finished could take the idle
        // state from before the run for its end.
        EXPECT_FALSE(HistoryDownloadIdle.load());
    }
    bool Finished(int timeoutMs = 20000) {
        // Waits for both, since the idle flag alone does not show that the download has stopped
        // running.
        return WaitUntil([&] { return HistoryDownloadIdle.load() && !m_download->Running(); }, timeoutMs);
    }
    static std::string Lines(const std::string& id, int intervalCode,
                             const std::vector<loggersim::StoredRecord>& records) {
        std::string out;
        // Each record gets a frame and a line end of its own, so two records give two lines and
        // none gives an empty string.
        for (const auto& r : records)
            out += loggersim::BuildRecordFrame(id, "001", intervalCode, {r}) + "\r\r\n";
        return out;
    }
    static std::string QueryFile() {
        std::string bytes;
        plat::ReadFile(QueryFilePath(), bytes);
        return bytes;
    }
    std::vector<RecordingMainWindow::Message> HistoryCommands() const {
        return m_main.Of(WM_HISTORY_COMMAND);
    }
    std::size_t RequestsReceived(const std::string& id) {
        std::lock_guard lock(m_eventMutex);
        std::size_t n = 0;
        // The id must open the line, so another logger's event that merely mentions it is not
        // counted. Each match adds 1.
        for (const auto& e : m_events)
            n += e.rfind("[" + id + "]", 0) == 0 && e.find("received:") != std::string::npos &&
                 e.find("#REDEEM") != std::string::npos;
        return n;
    }

    // Declared before m_download, so it outlives the download that holds its ports.
    RecordingMainWindow m_main;
    std::unique_ptr<CRecordDownload> m_download;
    std::unique_ptr<loggersim::NetSimulator> m_sim;
    std::vector<bool> m_idleWhenTold;
    std::mutex m_eventMutex;
    std::vector<std::string> m_events;
};
