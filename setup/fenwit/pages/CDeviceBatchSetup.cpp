#include "setup/fenwit/pages/CDeviceBatchSetup.h"

#include "platform/system/LocalTime.h"
#include "platform/ui/Prompt.h"
#include "setup/common/BatchCfgFile.h"
#include "setup/common/BatchCommandText.h"
#include "setup/common/CListCtrl.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/SetupMessages.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"

#include <QCheckBox>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr unsigned WM_BATCH_ROW_QUEUE = plat::WM_USER + 72;
constexpr unsigned WM_BATCH_ROWS_ENABLE = plat::WM_USER + 73;
constexpr int Controls[] = {IDC_BATCH_IMPORT, IDC_BATCH_EXPORT,  IDC_BATCH_SELECT_ALL, IDC_BATCH_DESELECT_ALL,
                            IDC_BATCH_CLEAR,  IDC_BATCH_AUTO_ID, IDC_BATCH_RUN};

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

QColor StatusColour(const std::string& status) {
    if (Contains(status, "Command Success"))
        return QColor(0, 128, 0);
    if (Contains(status, "Fail"))
        return Contains(status, "Time Out") ? QColor(0, 0, 255) : QColor(255, 0, 0);
    if (Contains(status, "Error"))
        return QColor(255, 0, 0);
    if (Contains(status, "Time Out"))
        return QColor(0, 0, 255);
    return Qt::black;
}

} // namespace

CDeviceBatchSetup::CDeviceBatchSetup(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow), m_clock([] { return std::time(nullptr); }) {
    AddControl(IDC_BATCH_LIST, new CListCtrl, Dlu(5, 4, 550, 205));
    const std::pair<int, const char*> buttons[] = {
        {IDC_BATCH_IMPORT, "Import File"},    {IDC_BATCH_EXPORT, "Export File"},
        {IDC_BATCH_SELECT_ALL, "Select All"}, {IDC_BATCH_DESELECT_ALL, "Deselect All"},
        {IDC_BATCH_CLEAR, "Buffer Clear"},    {IDC_BATCH_RUN, "Batch Setup"}};
    int x = 5;
    for (const auto& [id, caption] : buttons) {
        AddControl(id, new QPushButton(QString::fromLatin1(caption)), Dlu(x, 216, 60, 16));
        x += 66;
    }
    AddControl(IDC_BATCH_AUTO_ID, new QCheckBox(QStringLiteral("Auto Device ID")), Dlu(x + 4, 218, 80, 12));
    OnCommand(IDC_BATCH_IMPORT, [this] { OnBnClickedImportFile(); });
    OnCommand(IDC_BATCH_EXPORT, [this] { ExportCfgFile(); });
    OnCommand(IDC_BATCH_SELECT_ALL, [this] { SelectAll(true); });
    OnCommand(IDC_BATCH_DESELECT_ALL, [this] { SelectAll(false); });
    OnCommand(IDC_BATCH_CLEAR, [this] { OnBnClickedBufferClear(); });
    OnCommand(IDC_BATCH_RUN, [this] { OnBnClickedBatchSetup(); });
    OnMessage(WM_BATCH_ROW_QUEUE, [this](plat::WPARAM, plat::LPARAM) { return QueueNextRow(); });
    OnMessage(WM_BATCH_ROWS_ENABLE, [this](plat::WPARAM on, plat::LPARAM) {
        EnableControls(on != 0);
        return 1;
    });
}

CDeviceBatchSetup::~CDeviceBatchSetup() {
    m_stopping = true;
    m_batchRowsLeft = 0;
    m_batchEvent.Set();
    ClosePort();
    m_worker.JoinAll();
}

CListCtrl* CDeviceBatchSetup::List() const {
    return ItemAs<CListCtrl>(IDC_BATCH_LIST);
}

bool CDeviceBatchSetup::OnInitDialog() {
    CListCtrl* list = List();
    if (list->GetHeaderItemCount() == 0) {
        const int scaled[] = {100, 150, 0, 0, 160};
        const char* heads[] = {"No.", "Status", "", "", "Object"};
        for (int c = 0; c < 5; ++c)
            list->InsertColumn(c, heads[c], static_cast<int>(scaled[c] * g_DisplayScale));
        list->InsertColumn(ColParameters, "Parameters",
                           std::max(100, list->viewport()->width() - static_cast<int>(460 * g_DisplayScale)));
    }
    m_deviceId.clear();
    return true;
}

void CDeviceBatchSetup::showEvent(QShowEvent* event) {
    CSetupPage::showEvent(event);
    m_deviceId = g_CurrentDevice.deviceId;
    if (!Running())
        LoadCommandList();
}

std::string CDeviceBatchSetup::Status(int row) const {
    return List()->GetItemText(row, ColStatus);
}

bool CDeviceBatchSetup::Ticked(int row) const {
    const QTableWidgetItem* cell = List()->item(row, ColNumber);
    return cell && cell->checkState() == Qt::Checked;
}

void CDeviceBatchSetup::SetTicked(int row, bool ticked) {
    if (QTableWidgetItem* cell = List()->item(row, ColNumber))
        cell->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void CDeviceBatchSetup::SetStatus(int row, const std::string& status) {
    CListCtrl* list = List();
    list->SetItemText(row, ColStatus, status);
    if (QTableWidgetItem* cell = list->item(row, ColStatus))
        cell->setForeground(StatusColour(status));
}

void CDeviceBatchSetup::LoadCommandList() {
    CListCtrl* list = List();
    list->DeleteAllItems();
    const std::string& setup = g_CurrentDevice.setupPassword;
    if (!m_deviceId.empty() && !setup.empty())
        g_LastCommandMap.Set(CMD_SET_STATION, CSetupCodes::SetupCode() + "#ST:" + m_deviceId + "#");
    int number = 0;
    for (const auto& [id, text] : g_LastCommandMap.Snapshot()) {
        if (text.empty())
            continue;
        char no[16];
        std::snprintf(no, sizeof no, "%02d", ++number);
        const int row = list->InsertItem(list->GetItemCount(), no);
        list->SetItemText(row, ColCommand, text);
        list->SetItemText(row, ColId, std::to_string(id));
        const std::string body = text.size() > 6 ? text.substr(6) : std::string();
        const CommandDescription description = DescribeCommand(body, "Device ID:");
        list->SetItemText(row, ColObject, description.object);
        list->SetItemText(row, ColParameters, MaskedParameters(body, description));
        SetTicked(row, true);
    }
}

void CDeviceBatchSetup::SelectAll(bool ticked) {
    for (int row = 0; row < List()->GetItemCount(); ++row)
        SetTicked(row, ticked);
}

void CDeviceBatchSetup::OnBnClickedBufferClear() {
    g_LastCommandMap.Clear();
    List()->DeleteAllItems();
}

void CDeviceBatchSetup::EnableControls(bool on) {
    for (int id : Controls)
        EnableItem(id, on);
}

void CDeviceBatchSetup::OnBnClickedBatchSetup() {
    // One worker at a time: a press while a row runs, or between two rows, is refused.
    if (g_Batch.Running() || Running()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    CListCtrl* list = List();
    int rows = 0;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (!Ticked(row))
            continue;
        SetStatus(row, "Ready");
        const int id = std::atoi(list->GetItemText(row, ColId).c_str());
        std::string command = list->GetItemText(row, ColCommand);
        if (id == CMD_SET_STATION && IsChecked(IDC_BATCH_AUTO_ID)) {
            const std::size_t st = command.find("ST:");
            if (st != std::string::npos) {
                const int n = std::atoi(command.substr(st + 3, 6).c_str());
                char next[16];
                std::snprintf(next, sizeof next, "%06d", n >= 999999 ? 0 : n + 1);
                command = command.substr(0, st) + "ST:" + next + "#";
                list->SetItemText(row, ColParameters, next);
            }
        } else if (id == 11004) {
            const std::size_t tm = command.find("TM:");
            if (tm != std::string::npos) {
                const std::string now = plat::FormatLocalTime("%y%m%d%H%M", m_clock());
                command = command.substr(0, tm) + "TM:" + now + "#";
                list->SetItemText(row, ColParameters, now);
            }
        }
        if (id == CMD_SET_STATION || id == 11004) {
            list->SetItemText(row, ColCommand, command);
            g_LastCommandMap.Set(id, command);
        }
        ++rows;
    }
    m_batchRowsLeft = rows;
    m_batchEvent.Reset();
    m_worker.Start([this] { BatchSetupThread(); });
    m_batchEvent.Set();
}

void CDeviceBatchSetup::BatchSetupThread() {
    SendMessage(WM_BATCH_ROWS_ENABLE, 0);
    m_batchEvent.Set();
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
    CListCtrl* list = List();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        if (!Ticked(row) || Status(row) != "Ready")
            continue;
        const int id = std::atoi(list->GetItemText(row, ColId).c_str());
        if (!QueueCommand(id, list->GetItemText(row, ColCommand), true))
            return 1;
        SetStatus(row, "Command Sending");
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

void CDeviceBatchSetup::OnBatchReply(const std::string& reply) {
    for (int row = 0; row < List()->GetItemCount(); ++row) {
        if (Ticked(row) && Status(row) == "Command Sending") {
            SetStatus(row, Contains(reply, "success") ? "Command Success" : "Fail");
            break;
        }
    }
    m_batchEvent.Set();
}

void CDeviceBatchSetup::OnRowBatchEnded() {
    for (int row = 0; row < List()->GetItemCount(); ++row) {
        if (Ticked(row) && Status(row) == "Command Sending") {
            // Unanswered: the logger is not there; the rows after it are not sent.
            SetStatus(row, "Command Time Out");
            m_batchRowsLeft = 0;
            m_batchEvent.Set();
            return;
        }
    }
}

void CDeviceBatchSetup::ExportCfgFile() {
    CListCtrl* list = List();
    if (list->GetItemCount() == 0 || g_LastCommandMap.Snapshot().empty())
        return;
    const std::optional<std::string> chosen =
        plat::Prompts().SaveFile(this, "Export File", "FenwitTool.cfg", "cfg Files (*.cfg)");
    if (!chosen || chosen->empty())
        return;
    std::string path = *chosen;
    if (path.find(".cfg") == std::string::npos)
        path += ".cfg";
    std::vector<BatchCfgRow> rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (Ticked(row))
            rows.push_back(
                {std::atoi(list->GetItemText(row, ColId).c_str()), list->GetItemText(row, ColCommand)});
    if (!WriteBatchCfg(path, rows, m_clock()))
        plat::MessageBox(this, "The file " + path + " could not be written.", std::string(),
                         plat::MB_OK | plat::MB_ICONERROR);
}

void CDeviceBatchSetup::OnBnClickedImportFile() {
    const std::optional<std::string> path =
        plat::Prompts().OpenFile(this, "Import File", "", "cfg Files (*.cfg)");
    if (!path || path->empty())
        return;
    BatchCfgContents contents;
    if (!ReadBatchCfg(*path, contents))
        return;
    g_LastCommandMap.Replace(contents.commands);
    if (contents.sealedUnreadable > 0)
        plat::MessageBox(
            this, std::to_string(contents.sealedUnreadable) +
                      " password setting(s) of the file are sealed for another user and were left out.");
    if (contents.recordsRead > 0)
        LoadCommandList();
}
