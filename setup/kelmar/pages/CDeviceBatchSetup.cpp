/*
 * Replays ticked setting commands one by one, with a worker thread for the pace and the UI thread
 * for the list and the sending. The run button fills g_BatchQueue and starts the worker, which
 * waits for g_BatchEvent, asks the page to send the next row and waits again. A reply, a time-out,
 * a stop or a lost link sets the event. An abort empties the queue first, so the woken worker
 * finds nothing left and ends the run. The status "Command Sending" marks the row that is waiting
 * for its answer.
 */
#include "setup/kelmar/pages/CDeviceBatchSetup.h"

#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"
#include "setup/common/SetupMessages.h"
#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/KelmarGlobals.h"

#include <chrono>
#include <thread>

namespace {
constexpr unsigned WM_BATCH_NEXT_ROW = plat::WM_USER + 72;
constexpr unsigned WM_BATCH_ENDED = plat::WM_USER + 73;
constexpr int RowPauseMs = 100; // between two rows, as the logger expects

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

CDeviceBatchSetup::CDeviceBatchSetup(plat::Window* mainWindow, QWidget* parent)
    : CDevicePage(mainWindow, parent), m_main(mainWindow), m_clock([] { return std::time(nullptr); }) {
    CBatchList::CreatePageControls(*this, "Auto Station ID");
    OnCommand(IDC_BATCH_IMPORT, [this] { OnBnClickedImportFile(); });
    OnCommand(IDC_BATCH_EXPORT, [this] { ExportCfgFile(); });
    OnCommand(IDC_BATCH_SELECT_ALL, [this] { SelectAll(true); });
    OnCommand(IDC_BATCH_DESELECT_ALL, [this] { SelectAll(false); });
    OnCommand(IDC_BATCH_CLEAR, [this] { OnBnClickedBufferClear(); });
    OnCommand(IDC_BATCH_RUN, [this] { OnBnClickedBatchSetup(); });
    OnMessage(WM_BATCH_NEXT_ROW, [this](plat::WPARAM, plat::LPARAM) { return SendNextRow(); });
    OnMessage(WM_BATCH_ENDED, [this](plat::WPARAM, plat::LPARAM) {
        EndBatch();
        return 1;
    });
}

// The order prevents a deadlock. The stop flag and the empty queue come before the event, so a
// woken worker leaves its loop; the port is closed before the join, because a worker blocked in
// SendMessage would wait for this thread while this thread waits for it.
CDeviceBatchSetup::~CDeviceBatchSetup() {
    m_stopping = true;
    g_BatchQueue.Clear();
    g_BatchEvent.Set();
    ClosePort(); // the worker's requests to this page return at once
    m_worker.JoinAll();
}

CBatchList* CDeviceBatchSetup::List() const {
    return ItemAs<CBatchList>(IDC_BATCH_LIST);
}

bool CDeviceBatchSetup::OnInitDialog() {
    List()->SetupColumns(g_DisplayScale);
    m_deviceId.clear();
    m_setupPassword.clear();
    return true;
}

void CDeviceBatchSetup::SetDevice(const std::string& deviceId, const std::string& setupPassword) {
    m_deviceId = deviceId;
    m_setupPassword = setupPassword;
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

bool CDeviceBatchSetup::RefuseWhileRunning() {
    if (!Running())
        return false;
    plat::MessageBox(this, "Command Running...");
    return true;
}

void CDeviceBatchSetup::LoadCommandList() {
    // The rows of a run stay as they are until it ends.
    if (Running())
        return;
    // The station command is rebuilt for the logger connected now and replaces the one stored
    // under the same id. It is left alone until both the ID and the password are known.
    if (!m_deviceId.empty() && !m_setupPassword.empty())
        g_LastCommandMap.Set(CMD_SET_STATION, m_setupPassword + "#ST:" + m_deviceId + "#");
    List()->Fill(g_LastCommandMap.Snapshot(), "Station ID:");
}

void CDeviceBatchSetup::SelectAll(bool ticked) {
    List()->TickAll(ticked);
}

void CDeviceBatchSetup::OnBnClickedBufferClear() {
    if (RefuseWhileRunning())
        return;
    g_BatchQueue.Clear();
    List()->DeleteAllItems();
    m_importedFrom.clear();
}

// Does nothing during a run and shows no message; unlike OnBnClickedBufferClear it keeps the queue
// and m_importedFrom.
void CDeviceBatchSetup::DeleteRows() {
    if (!Running())
        List()->DeleteAllItems();
}

void CDeviceBatchSetup::EnableControls(bool on) {
    for (int id : BatchPageControls)
        EnableItem(id, on);
}

void CDeviceBatchSetup::OnBnClickedBatchSetup() {
    // One worker at a time: a second press would strand the first one's rows.
    if (RefuseWhileRunning())
        return;
    CBatchList* list = List();
    if (!m_importedFrom.empty()) {
        const std::string summary = list->TickedSummary();
        if (summary.empty())
            return;
        // Commands from a file go to the logger only after the person has seen them.
        const std::string question =
            "These commands come from the file " + m_importedFrom + ". Send them to logger " +
            (m_deviceId.empty() ? std::string("(none connected)") : m_deviceId) + "?\n\n" + summary;
        // Any answer but Yes keeps m_importedFrom, so the question comes again at the next press.
        // After a Yes, the list runs without asking until another import.
        if (plat::MessageBox(this, question, "Question", plat::MB_YESNO | plat::MB_ICONQUESTION) !=
            plat::IDYES)
            return;
        m_importedFrom.clear();
    }
    g_BatchQueue.Clear();
    // The clock is read once, so the rows of a run share the same time.
    const std::string now = plat::FormatLocalTime("%y%m%d%H%M", m_clock());
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (!list->Ticked(row))
            continue;
        // Has to come before Command(row) is read, so that the queue gets the row's text as it is
        // after the renewal.
        list->RenewForRun(row, IsChecked(IDC_BATCH_AUTO_ID), now);
        g_BatchQueue.Push(row, list->Command(row));
        list->SetStatus(row, "Ready");
    }
    if (g_BatchQueue.Empty())
        return;
    g_BatchProgressShown = false;
    // A signal left over from an earlier run would release the worker too early, so the event is
    // cleared before the start and set once the worker exists.
    g_BatchEvent.Reset();
    m_stopping = false;
    EnableControls(false);
    if (!m_worker.Start([this] { BatchSetupThread(); })) {
        g_BatchQueue.Clear();
        EnableControls(true);
        return;
    }
    g_BatchEvent.Set();
}

// Runs on the worker thread and touches the list only through messages to the page. With two rows,
// the start signal releases the first, its reply the second, and the second reply wakes the loop
// to an empty queue, which ends it.
void CDeviceBatchSetup::BatchSetupThread() {
    while (!m_stopping) {
        g_BatchEvent.WaitAndReset();
        if (m_stopping || g_BatchQueue.Empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(RowPauseMs));
        const plat::LRESULT outcome = SendMessage(WM_BATCH_NEXT_ROW);
        // No reply will come for a skipped row, so the worker has to set the event itself or it
        // would wait forever.
        if (outcome == RowSkipped) {
            g_BatchEvent.Set(); // the next row follows at once
            continue;
        }
        if (outcome != RowSent)
            break; // nothing left, not sent, or the page is gone
        // The reply's handler (or the row's time-out) sets the event.
    }
    SendMessage(WM_BATCH_ENDED);
}

// Runs on the UI thread; its return value is what the worker's SendMessage gets back and decides
// whether it waits, goes on or ends.
CDeviceBatchSetup::RowOutcome CDeviceBatchSetup::SendNextRow() {
    BatchQueue::Entry entry;
    if (!g_BatchQueue.PopFront(entry))
        return QueueEmpty;
    CBatchList* list = List();
    if (entry.row < 0 || entry.row >= list->GetItemCount() || !list->Ticked(entry.row))
        return RowSkipped; // unticked while the batch ran
    // Set before the request goes out, because OnBatchReply and AbortAtSendingRow find the row by
    // this text.
    list->SetStatus(entry.row, "Command Sending");
    list->scrollToItem(list->item(entry.row, ColNumber));
    m_currentCommand = entry.command;
    // OnNoAnswer acts only on this id, so a time-out of another command does not end the batch.
    g_CurrentCommandId = CMD_BATCH;
    if (!m_main || m_main->SendMessage(WM_SETUP_REQUEST, 4, TextParam(m_currentCommand)) == 0) {
        // Not written (no port, or the logger is not in the book): no answer will come.
        list->SetStatus(entry.row, "Communication Error");
        // One row that could not be written ends the run: RowNotSent makes the worker leave its
        // loop, and EndBatch deals with the rows left over.
        g_BatchQueue.Clear();
        return RowNotSent;
    }
    return RowSent;
}

void CDeviceBatchSetup::EndBatch() {
    List()->MarkUnsentRows();
    EnableControls(true);
    g_BatchProgressShown = false;
}

void CDeviceBatchSetup::OnBatchReply(const std::string& reply) {
    CBatchList* list = List();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (!list->Ticked(row) || list->Status(row) != "Command Sending")
            continue;
        if (Contains(reply, "success")) {
            list->SetStatus(row, "Command Success");
            // A new station ID or new passwords belong in the address book.
            const int code = Contains(m_currentCommand, "#ST:")   ? 8
                             : Contains(m_currentCommand, "#PS:") ? 9
                                                                  : 0;
            if (code && m_main) {
                // The copy keeps the text alive during the call while m_currentCommand is already
                // empty.
                const std::string sent = m_currentCommand;
                m_currentCommand.clear();
                m_main->SendMessage(WM_SETUP_REQUEST, static_cast<plat::WPARAM>(code), TextParam(sent));
            }
        } else {
            // An answer with neither "success" nor "fail" is shown in the row as it came. The
            // match is case-sensitive.
            list->SetStatus(row, Contains(reply, "fail") ? "Fail" : reply);
        }
        break;
    }
    // A failed row does not stop the batch: the worker is released for the next one whatever the
    // answer was.
    g_BatchEvent.Set();
}

void CDeviceBatchSetup::AbortAtSendingRow(const std::string& status) {
    if (!Running())
        return;
    CBatchList* list = List();
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->Status(row) == "Command Sending") {
            // With the status changed, a late reply no longer finds a sending row to write its
            // result to.
            list->SetStatus(row, status);
            break;
        }
    // The queue must be empty before the event is set, otherwise the worker would send the next
    // row.
    g_BatchQueue.Clear();
    g_BatchEvent.Set();
}

void CDeviceBatchSetup::OnNoAnswer(int commandId) {
    if (commandId == CMD_BATCH)
        AbortAtSendingRow("Command Time Out");
}

void CDeviceBatchSetup::OnStopped() {
    AbortAtSendingRow("Command Stop");
}

void CDeviceBatchSetup::OnLinkLost() {
    AbortAtSendingRow("Communication Error");
}

void CDeviceBatchSetup::ExportCfgFile() {
    CBatchList* list = List();
    if (RefuseWhileRunning() || list->GetItemCount() == 0 || g_LastCommandMap.Snapshot().empty())
        return;
    list->ExportTicked(this, "KelmarTool.cfg", m_clock());
}

void CDeviceBatchSetup::OnBnClickedImportFile() {
    if (RefuseWhileRunning())
        return;
    std::string path;
    const std::optional<BatchCfgContents> contents = CBatchList::ImportChosen(this, &path);
    if (!contents)
        return;
    g_LastCommandMap.Replace(contents->commands);
    // A file without records leaves the rows alone. Otherwise the rows are rebuilt, and the
    // remembered file name makes the next run ask first.
    if (contents->recordsRead > 0) {
        LoadCommandList();
        m_importedFrom = FileName(path);
    }
}
