// The "Data Record" tab: stored records by count into the list (Query) or by date range into a
// text file (Retrieve), one request at a time from a worker thread through the batch runner, and
// a row for each status answer.
#pragma once

#include "platform/ui/WorkerSet.h"
#include "setup/common/CRecordPage.h"
#include "setup/common/ManualEvent.h"
#include "setup/common/RecordDownloadFile.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class CDevProgress;

class CDeviceDataRecord : public CRecordPage {
    Q_OBJECT
public:
    enum : int { IDD = 146 };

    explicit CDeviceDataRecord(plat::Window* mainWindow, QWidget* parent = nullptr);
    ~CDeviceDataRecord() override; // a run still open puts its lines in place

    bool OnInitDialog() override;
    void ClearPage();
    void OnBnClickedQuery();
    void OnBnClickedRetrieve();
    void OnDownloadCancel();
    // Replies of the batch runner: every answer of a record request, the status answer.
    void ParseRecordReply(const std::string& reply);
    void ParseStatusReply(const std::string& reply);
    // A record request's batch has ended; without an answer the run ends (the time-out).
    void OnRequestBatchEnded();
    // One request as a batch of its own; false (with "Command Running..." unless `quiet`) while
    // another batch runs.
    bool QueueCommand(const std::string& text, bool quiet = false);

    bool Downloading() const { return m_worker.Running() > 0; }
    CDevProgress* Progress() const { return m_progress.get(); }

private:
    void StartRun();
    void RecordDownloadThread();
    bool RunFinished();
    void StopRun();
    void EndRun();
    bool QueueNextRequest();

    plat::Window* m_main;
    std::unique_ptr<CDevProgress> m_progress;

    // The run; the worker reads what the parsers write, under the lock.
    std::mutex m_mutex;
    int m_rowCount = 0;
    bool m_stopRequested = false;
    int m_rangeMode = 0;
    int m_receivedCount = 0;
    std::string m_rangeStartTime;
    std::string m_rangeEndTime;
    std::string m_nextRecordTime;
    int m_expectedCount = 0;
    bool m_showCompletion = false;
    bool m_cancelled = false;        // Cancel ended the run: its end tells what was kept
    std::set<std::string> m_written; // the frames' record times written in this range download
    bool m_awaitingAnswer = false;
    std::string m_failure;     // why the run stopped early, shown at its end
    RecordDownloadFile m_file; // UI thread

    ManualEvent m_event;
    WorkerSet m_worker;
};
