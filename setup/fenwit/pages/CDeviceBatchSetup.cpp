/*
 * Replays the stored commands one row at a time against the connected logger. A press on run marks
 * the ticked rows "Ready" and starts a worker that paces the run: it sends the page a message, and
 * the page picks the next row and fills the shared runner g_Batch on the UI thread. The reply, or
 * the end of a batch without one, changes the row's status text and sets m_batchEvent, which lets
 * the worker go on. The status texts in the list are thus the state of the run, and
 * m_batchRowsLeft tells the worker when to stop.
 */
#include "setup/fenwit/pages/CDeviceBatchSetup.h"

#include "platform/system/LocalTime.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/SetupMessages.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"

#include <chrono>

namespace {

constexpr unsigned WM_BATCH_ROW_QUEUE = plat::WM_USER + 72;
constexpr unsigned WM_BATCH_ROWS_ENABLE = plat::WM_USER + 73;
bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

CDeviceBatchSetup::CDeviceBatchSetup(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow), m_clock([] { return std::time(nullptr); }) {
    CBatchList::CreatePageControls(*this, "Auto Device ID");
    OnCommand(IDC_BATCH_IMPORT, [this] { OnBnClickedImportFile(); });
    OnCommand(IDC_BATCH_EXPORT, [this] { ExportCfgFile(); });
    OnCommand(IDC_BATCH_SELECT_ALL, [this] { SelectAll(true); });
    OnCommand(IDC_BATCH_DESELECT_ALL, [this] { SelectAll(false); });
    OnCommand(IDC_BATCH_CLEAR, [this] { OnBnClickedBufferClear(); });
    OnCommand(IDC_BATCH_RUN, [this] { OnBnClickedBatchSetup(); });
    OnMessage(WM_BATCH_ROW_QUEUE, [this](plat::WPARAM, plat::LPARAM) { return QueueNextRow(); });
    OnMessage(WM_BATCH_ROWS_ENABLE, [this](plat::WPARAM on, plat::LPARAM) {
        if (on != 0)
            List()->MarkUnsentRows(); // the run is over
        EnableControls(on != 0);
        return 1;
    });
}

// The flag and the zero count are set before the signal, so the woken worker leaves its loop.
// ClosePort has to come before JoinAll: a worker still inside SendMessage would wait for this
// thread while this thread waits for it.
CDeviceBatchSetup::~CDeviceBatchSetup() {
    m_stopping = true;
    m_batchRowsLeft = 0;
    m_batchEvent.Set();
    ClosePort();
    m_worker.JoinAll();
}

CBatchList* CDeviceBatchSetup::List() const {
    return ItemAs<CBatchList>(IDC_BATCH_LIST);
}

bool CDeviceBatchSetup::OnInitDialog() {
    List()->SetupColumns(g_DisplayScale);
    m_deviceId.clear();
    return true;
}

void CDeviceBatchSetup::showEvent(QShowEvent* event) {
    CSetupPage::showEvent(event);
    m_deviceId = g_CurrentDevice.deviceId;
    // A run finds its rows by their status text, so the list is not refilled under it.
    if (!Running())
        LoadCommandList();
}

std::string CDeviceBatchSetup::Status(int row) const {
    return List()->Status(row);
}

bool CDeviceBatchSetup::Ticked(int row) const {
    return List()->Ticked(row);
}

void CDeviceBatchSetup::SetTicked(int row, bool ticked) {
    List()->SetTicked(row, ticked);
}

// With an id and a setup password known, the station command is rewritten for the logger connected
// now and replaces one stored or imported earlier.
void CDeviceBatchSetup::LoadCommandList() {
    const std::string& setup = g_CurrentDevice.setupPassword;
    if (!m_deviceId.empty() && !setup.empty())
        g_LastCommandMap.Set(CMD_SET_STATION, CSetupCodes::SetupCode() + "#ST:" + m_deviceId + "#");
    List()->Fill(g_LastCommandMap.Snapshot(), "Device ID:");
}

void CDeviceBatchSetup::SelectAll(bool ticked) {
    List()->TickAll(ticked);
}

// The map is cleared with the list, or the next showing of the tab would fill the rows from it
// again.
void CDeviceBatchSetup::OnBnClickedBufferClear() {
    g_LastCommandMap.Clear();
    List()->DeleteAllItems();
}

void CDeviceBatchSetup::EnableControls(bool on) {
    for (int id : BatchPageControls)
        EnableItem(id, on);
}

void CDeviceBatchSetup::OnBnClickedBatchSetup() {
    // One worker at a time: a press while a row runs, or between two rows, is refused.
    if (g_Batch.Running() || Running()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    CBatchList* list = List();
    // Read once, so the rows of one run share the same time: 14:07 on 5 March 2024 gives
    // 2403051407.
    const std::string now = plat::FormatLocalTime("%y%m%d%H%M", m_clock());
    int rows = 0;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (!Ticked(row))
            continue;
        list->SetStatus(row, "Ready");
        if (list->RenewForRun(row, IsChecked(IDC_BATCH_AUTO_ID), now))
            g_LastCommandMap.Set(list->Id(row), list->Command(row));
        ++rows;
    }
    // Set before the worker starts, which ends at once on a count of 0, as when no row is ticked.
    m_batchRowsLeft = rows;
    m_batchEvent.Reset();
    m_worker.Start([this] { BatchSetupThread(); });
    m_batchEvent.Set();
}

void CDeviceBatchSetup::BatchSetupThread() {
    SendMessage(WM_BATCH_ROWS_ENABLE, 0);
    m_batchEvent.Set();
    // With two rows ticked the count starts at 2. The first wake queues a row and leaves 1, its
    // reply wakes the loop to queue the second and leaves 0, and the second reply wakes it to end.
    // The controls therefore stay disabled until the last row is answered.
    while (!m_stopping) {
        m_batchEvent.WaitAndReset();
        if (m_batchRowsLeft < 1 || m_stopping)
            break;
        // Waiting for an idle runner and filling its batch are one step on the UI thread.
        plat::LRESULT r = 1;
        while (r == 1 && !m_stopping) {
            r = SendMessage(WM_BATCH_ROW_QUEUE);
            if (r == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (r != 2)
            break; // no "Ready" row left, or the page is gone
    }
    m_batchRowsLeft = 0;
    SendMessage(WM_BATCH_ROWS_ENABLE, 1);
}

int CDeviceBatchSetup::QueueNextRow() {
    CBatchList* list = List();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (!Ticked(row) || Status(row) != "Ready")
            continue;
        // The row stays "Ready" when the runner is busy, so the next attempt finds it again;
        // quiet, since the worker repeats this every 10 ms.
        if (!QueueCommand(list->Id(row), list->Command(row), true))
            return 1;
        list->SetStatus(row, "Command Sending");
        list->scrollToItem(list->item(row, ColNumber));
        --m_batchRowsLeft;
        return 2;
    }
    return 3;
}

bool CDeviceBatchSetup::QueueCommand(int commandId, const std::string& text, bool quiet) {
    if (!g_Batch.Fill(BATCH_SETUP_ROWS, "", {{commandId, text}})) {
        if (!quiet)
            plat::MessageBox(this, "Command Running...");
        return false;
    }
    if (m_main)
        m_main->PostMessage(WM_SETUP_REQUEST, 11, 0);
    return true;
}

// The next row is queued only after the signal below, so the row marked "Command Sending" is the
// one answered. A "Fail" does not end the run.
void CDeviceBatchSetup::OnBatchReply(const std::string& reply) {
    for (int row = 0; row < List()->GetItemCount(); ++row) {
        if (Ticked(row) && Status(row) == "Command Sending") {
            List()->SetStatus(row, Contains(reply, "success") ? "Command Success" : "Fail");
            break;
        }
    }
    m_batchEvent.Set();
}

// An answered row no longer reads "Command Sending", so this changes nothing for it.
void CDeviceBatchSetup::OnRowBatchEnded() {
    for (int row = 0; row < List()->GetItemCount(); ++row) {
        if (Ticked(row) && Status(row) == "Command Sending") {
            // Unanswered: the logger is not there; the rows after it are not sent.
            List()->SetStatus(row, "Command Time Out");
            m_batchRowsLeft = 0;
            m_batchEvent.Set();
            return;
        }
    }
}

void CDeviceBatchSetup::ExportCfgFile() {
    CBatchList* list = List();
    if (list->GetItemCount() == 0 || g_LastCommandMap.Snapshot().empty())
        return;
    list->ExportTicked(this, "FenwitTool.cfg", m_clock());
}

void CDeviceBatchSetup::OnBnClickedImportFile() {
    // A missing result leaves the map and the list as they were.
    const std::optional<BatchCfgContents> contents = CBatchList::ImportChosen(this);
    if (!contents)
        return;
    g_LastCommandMap.Replace(contents->commands);
    if (contents->recordsRead > 0)
        LoadCommandList();
}
