// The "Batch Setup" tab: the settings sent during this run, one row per command id, replayed as
// a batch against the logger connected now; each row goes to the batch runner as a batch of its
// own, and the next row waits for the runner to be idle.
#pragma once

#include "platform/ui/WorkerSet.h"
#include "setup/common/CBatchList.h"
#include "setup/common/CSetupPage.h"
#include "setup/common/ManualEvent.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <string>

class CDeviceBatchSetup : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 147 };
    using enum CBatchList::Column;

    explicit CDeviceBatchSetup(plat::Window* mainWindow, QWidget* parent = nullptr);
    ~CDeviceBatchSetup() override;

    bool OnInitDialog() override;
    void LoadCommandList();
    void OnBnClickedBatchSetup();
    void OnBnClickedImportFile();
    void ExportCfgFile();
    void SelectAll(bool ticked);
    void OnBnClickedBufferClear();
    void OnBatchReply(const std::string& reply);
    // A row's batch has ended; a row still waiting for its answer timed out, and the run ends.
    void OnRowBatchEnded();
    bool QueueCommand(int commandId, const std::string& text, bool quiet = false);

    bool Running() const { return m_worker.Running() > 0; }
    CBatchList* List() const;
    std::string Status(int row) const;
    bool Ticked(int row) const;
    void SetTicked(int row, bool ticked);
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnableControls(bool on);
    void BatchSetupThread();
    int QueueNextRow(); // 2 queued, 1 runner busy, 3 nothing left

    plat::Window* m_main;
    std::function<std::time_t()> m_clock;
    std::string m_deviceId;
    std::atomic<int> m_batchRowsLeft{0}; // rows still to send
    ManualEvent m_batchEvent;            // paces the worker
    WorkerSet m_worker;
    std::atomic<bool> m_stopping{false};
};
