// The "Batch Setup " tab: the setting commands sent during this run of the tool, one row per
// command id, replayed row by row as a batch against the logger connected now, so that several
// loggers get the same settings one after another. A worker thread paces the rows: it asks the
// UI thread to send the next one and waits until its answer (or its time-out) is handled.
#pragma once

#include "platform/ui/WorkerSet.h"
#include "setup/common/CBatchList.h"
#include "setup/kelmar/pages/CDevicePage.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <string>

class CDeviceBatchSetup : public CDevicePage {
    Q_OBJECT
public:
    enum : int { IDD = 147 };
    using enum CBatchList::Column;

    explicit CDeviceBatchSetup(plat::Window* mainWindow, QWidget* parent = nullptr);
    ~CDeviceBatchSetup() override;

    bool OnInitDialog() override;
    // The connected logger and its setup password, for the station-ID row.
    void SetDevice(const std::string& deviceId, const std::string& setupPassword);
    void LoadCommandList();
    void OnBnClickedBatchSetup();
    void OnBnClickedImportFile();
    void ExportCfgFile();
    void SelectAll(bool ticked);
    void OnBnClickedBufferClear();
    // Deletes every row (the container's "Clear"); not while a batch runs.
    void DeleteRows();
    // The reply to the row in flight (UI thread, after the main window's own handling).
    void OnBatchReply(const std::string& reply);
    // The row in flight got no answer in time, or the link went away: the batch ends there.
    void OnNoAnswer(int commandId);
    void OnLinkLost();
    // "Stop": the run ends at its row in flight, whose late reply is no longer its answer.
    void OnStopped();

    bool Running() const { return m_worker.Running() > 0; }
    CBatchList* List() const;
    std::string Status(int row) const;
    bool Ticked(int row) const;
    void SetTicked(int row, bool ticked);
    const std::string& CurrentCommand() const { return m_currentCommand; }
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

private:
    enum RowOutcome : int { RowGone = 0, RowSent = 1, RowSkipped = 2, RowNotSent = 3, QueueEmpty = 4 };
    void BatchSetupThread();
    RowOutcome SendNextRow();
    void EndBatch();
    void EnableControls(bool on);
    // Ends the run at the row in flight, with `status` on it; the rows after it stay "Ready".
    void AbortAtSendingRow(const std::string& status);
    bool RefuseWhileRunning();

    plat::Window* m_main;
    std::function<std::time_t()> m_clock;
    std::string m_deviceId;
    std::string m_setupPassword;
    std::string m_currentCommand; // the row's text sent last (UI thread)
    // An imported list is shown and asked about before its first run.
    std::string m_importedFrom;
    std::atomic<bool> m_stopping{false};
    WorkerSet m_worker;
};
