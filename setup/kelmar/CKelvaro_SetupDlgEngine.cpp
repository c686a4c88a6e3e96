// The command engine of the main window: writing commands, the progress and its timer, the read
// rounds of a reply, the result line and the command logs.
#include "setup/kelmar/CKelvaro_SetupDlg.h"

#include "platform/ui/Prompt.h"
#include "setup/common/CDataLog.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/KelmarGlobals.h"
#include "setup/kelmar/KelmarText.h"

#include <QProgressBar>

using kelmar_text::Contains;

namespace {
// A batch row waits this many seconds for its answer, as a single command does.
constexpr int BatchRowTimeoutTicks = 90;

} // namespace

void CKelvaro_SetupDlg::OnBnClickedStop() {
    m_stop = 1;
    g_WifiReadQueue.clear();
    if (g_CurrentCommandId != CMD_BATCH)
        return;
    // A batch stops at once: its row's reply is no longer awaited, and one that comes late is
    // read by nobody rather than credited to a row.
    CommandRecord& record = m_comm.Record();
    AbandonRead();
    record.m_keepWaiting = 0;
    record.m_currentId = 0;
    g_CurrentCommandId = 0;
    m_batchRowTicks = 0;
    KillTimer(IDT_COMMAND_PROGRESS);
    ShowCommandResult(3);
    g_BatchProgressShown = false;
    if (m_hooks.onStopped)
        m_hooks.onStopped(CMD_BATCH);
}

bool CKelvaro_SetupDlg::MayStart(int id) const {
    // A request from a reply's handler is that command's follow-up: its reply is taken already.
    if (!m_dispatching && (m_comm.GetRecord().m_keepWaiting != 0 || m_reading))
        return false;
    const int run = m_hooks.runningCommand ? m_hooks.runningCommand() : 0;
    if (run == 0)
        return true;
    if (run == CMD_BATCH)
        return id == CMD_BATCH;
    return id == CMD_RECORD_QUERY || id == CMD_RECORD_RANGE;
}

void CKelvaro_SetupDlg::SendNext(int id, const std::string& text) {
    g_CurrentCommandId = id;
    m_comm.Record().m_currentId = id;
    SendDeviceCommand(text);
}

bool CKelvaro_SetupDlg::SendDeviceCommand(const std::string& text) {
    if (!m_comm.PortOpen()) {
        plat::MessageBox(this, "Please connect usb first!");
        return false;
    }
    if (g_AddressBook.find(m_deviceId) == g_AddressBook.end())
        return false;
    const int id = g_CurrentCommandId;
    CommandRecord& record = m_comm.Record();
    record.m_transport = 3;
    record.m_currentId = id;
    record.m_lastCommand = text;
    // Awaited from now on: the progress waits for this command's own reply.
    record.m_keepWaiting = 1;
    record.m_resultCode = RESULT_NONE;
    if (id == CMD_BATCH)
        m_batchRowTicks = 0;
    StartCommandProgress();
    const bool written = m_comm.Port().Output(text);
    if (!KeepsChainCount(id))
        g_ChainedCommandCount = 0;
    if (IsRememberedCommand(id, text))
        g_LastCommandMap.Set(id, text);
    std::string shown;
    if (SentLogText(text, shown))
        LogSentCommand(shown);
    if (!written && m_comm.Port().DeviceLost()) {
        OnDeviceLost();
        return false;
    }
    if (!written) {
        record.m_resultCode = RESULT_COMMUNICATION;
        record.m_keepWaiting = 0;
        if (id != CMD_BATCH)
            ShowCommandResult(3);
    }
    return written;
}

void CKelvaro_SetupDlg::SendRawCommand(const std::string& text) {
    if (!m_comm.PortOpen()) {
        plat::MessageBox(this, "Please connect usb first!");
        return;
    }
    const int id = g_CurrentCommandId;
    if (!IsRawSendId(id))
        return;
    CommandRecord& record = m_comm.Record();
    record.m_transport = 3;
    record.m_currentId = id;
    record.m_lastCommand = text;
    record.m_resultCode = RESULT_NONE;
    StartCommandProgress();
    if (!m_comm.Port().Output(text)) {
        if (m_comm.Port().DeviceLost()) {
            OnDeviceLost();
            return;
        }
        record.m_resultCode = RESULT_COMMUNICATION;
        ShowCommandResult(3);
    }
}

void CKelvaro_SetupDlg::StartCommandProgress() {
    if (g_CurrentCommandId == CMD_BATCH) {
        if (g_BatchProgressShown)
            return;
        g_BatchProgressShown = true;
    }
    m_stop = 0;
    m_tickCount = 0;
    ItemAs<QProgressBar>(IDC_PROGRESS)->setValue(0);
    ShowItem(IDC_PROGRESS, true);
    SetItemText(IDC_RESULT_LINE,
                g_CurrentCommandId == CMD_WIFI_RESTART ? "WiFi Reset ..." : "Command Progressing ...");
    SetResultPicture(false);
    ShowItem(IDC_RESULT_PICTURE, true);
    ShowItem(IDC_STOP, true);
    SetTimer(IDT_COMMAND_PROGRESS, 1000);
    ++g_ChainedCommandCount;
}

void CKelvaro_SetupDlg::ShowCommandResult(int transport) {
    ShowItem(IDC_PROGRESS, false);
    m_tickCount = 0;
    ShowItem(IDC_STOP, false);
    g_ChainedCommandCount = 0;
    std::string text;
    bool success = false;
    if (transport == 3) {
        CommandRecord& record = m_comm.Record();
        const bool runGoesOn = m_hooks.runningCommand && m_hooks.runningCommand() == record.m_currentId;
        text = ResultText(record.m_resultCode, record.m_currentId, runGoesOn);
        success = record.m_resultCode == RESULT_SUCCESS;
        record.m_keepWaiting = 0;
    }
    if (m_stop) {
        text = "Command Stop";
        success = false;
    }
    SetResultPicture(success);
    SetItemText(IDC_RESULT_LINE, text);
}

void CKelvaro_SetupDlg::OnTimer(unsigned id) {
    if (id == IDT_READ_ROUND) {
        ReadRound();
        return;
    }
    if (id != IDT_COMMAND_PROGRESS)
        return;
    CommandRecord& record = m_comm.Record();
    const bool batch = g_CurrentCommandId == CMD_BATCH;
    // A batch row that gets no answer ends the batch: its worker would wait for ever.
    if (batch && record.m_currentId == CMD_BATCH && record.m_keepWaiting != 0 &&
        ++m_batchRowTicks >= BatchRowTimeoutTicks) {
        m_batchRowTicks = 0;
        record.m_resultCode = RESULT_TIME_OUT;
        record.m_keepWaiting = 0;
        // What came of the row's reply is no answer, and what comes later belongs to no row.
        AbandonRead();
        record.m_currentId = 0;
        if (m_hooks.onNoAnswer)
            m_hooks.onNoAnswer(CMD_BATCH);
    }
    const bool ends =
        m_stop || (record.m_keepWaiting == 0 && g_ChainedCommandCount == 0) || m_tickCount >= 90;
    if (ends && !batch) {
        const bool timedOut = m_tickCount >= 90;
        const bool stopped = m_stop && !timedOut;
        if (timedOut) {
            record.m_resultCode = RESULT_TIME_OUT;
            if (AwaitsRestOfFrame(m_readReply))
                AbandonRead();
        }
        KillTimer(IDT_COMMAND_PROGRESS);
        ShowCommandResult(3);
        // Whoever waits for this command's answer learns that none came, or that none is awaited.
        if (timedOut && m_hooks.onNoAnswer)
            m_hooks.onNoAnswer(record.m_currentId);
        else if (stopped && m_hooks.onStopped)
            m_hooks.onStopped(record.m_currentId);
        return;
    }
    if (ends && batch) {
        if (m_tickCount >= 300)
            record.m_resultCode = RESULT_TIME_OUT;
        if (!g_BatchProgressShown) {
            KillTimer(IDT_COMMAND_PROGRESS);
            ShowCommandResult(3);
            return;
        }
    }
    const int limit = batch ? 300 : 90;
    ItemAs<QProgressBar>(IDC_PROGRESS)->setValue(m_tickCount * 100 / limit);
    SetItemText(IDC_STOP, "Stop " + std::to_string(limit - m_tickCount));
    ++m_tickCount;
}

int CKelvaro_SetupDlg::RoundMs() const {
    const int id = g_CurrentCommandId;
    return id == 6024 || id == CMD_WIFI_SCAN ? 400 : 200;
}

void CKelvaro_SetupDlg::OnCommEvent() {
    const int event = m_comm.Port().CommEvent();
    if (event == plat::SerialPort::CommEventCarrierLost) {
        OnDeviceLost();
        return;
    }
    if (event != plat::SerialPort::CommEventReceive)
        return;
    // Rounds under way take these bytes with their next read.
    if (m_reading)
        return;
    m_reading = true;
    m_readReply.clear();
    m_readElapsedMs = 0;
    SetTimer(IDT_READ_ROUND, static_cast<unsigned>(10 + RoundMs()));
}

void CKelvaro_SetupDlg::ReadRound() {
    KillTimer(IDT_READ_ROUND);
    if (!m_reading)
        return;
    const std::string piece = m_comm.Port().Input();
    m_readElapsedMs += RoundMs();
    bool more = !piece.empty();
    if (more) {
        if (!AppendReplyPiece(m_readReply, piece)) {
            // A device that never stops sending: the bytes are no answer, and the next ones
            // start a read of their own.
            m_reading = false;
            LogReceivedReply(ReplyTooLongText);
            return;
        }
        if (m_readReply.compare(0, 3, "#ST") == 0 && m_readReply.back() == '#')
            more = false;
    } else if (AwaitsRestOfFrame(m_readReply) ||
               (m_comm.GetRecord().m_currentId == CMD_BATCH && AwaitsRestOfRowReply(m_readReply))) {
        // A frame or a row's reply is judged only once it is whole: half of one read as a reply
        // books wrong data, and its rest would be taken for the next row's answer.
        more = true;
    }
    // A reply that keeps coming is read to its end, but never past the command's time-out.
    const int limitMs = (g_CurrentCommandId == CMD_BATCH ? 300 : 90) * 1000;
    if (more && m_readElapsedMs < limitMs) {
        SetTimer(IDT_READ_ROUND, static_cast<unsigned>(RoundMs()));
        return;
    }
    if (AwaitsRestOfFrame(m_readReply)) {
        AbandonRead();
        return;
    }
    m_reading = false;
    const std::string reply = std::move(m_readReply);
    m_readReply.clear();
    if (g_CurrentCommandId == CMD_WIFI_SCAN && Contains(reply, "AT+WSCAN"))
        return;
    if (reply.empty())
        return;
    DispatchReply(3, reply);
    EnableHiddenButtons(m_linkMode == 0);
}

void CKelvaro_SetupDlg::AbandonRead() {
    KillTimer(IDT_READ_ROUND);
    if (!m_reading)
        return;
    m_reading = false;
    // Not judged, but what the logger sent stays visible in the log.
    if (!m_readReply.empty())
        LogReceivedReply(m_readReply);
    m_readReply.clear();
}

void CKelvaro_SetupDlg::OnDeviceLost() {
    if (!m_comm.PortOpen())
        return;
    const std::string port = m_comm.Record().m_portText;
    AbandonRead();
    KillTimer(IDT_COMMAND_PROGRESS);
    g_WifiReadQueue.clear();
    g_WifiReplyBuffer.clear();
    m_connecting = 0;
    m_restartPending = 0;
    // Back to the state of no connection, so the person can plug in again and reconnect.
    DisconnectPort("USB");
    ShowAddressBookStep();
    CommandRecord& record = m_comm.Record();
    record.m_resultCode = RESULT_COMMUNICATION;
    m_stop = 0;
    ShowCommandResult(3);
    if (m_hooks.onLinkLost)
        m_hooks.onLinkLost();
    plat::MessageBox(
        this, port + ": the serial device went away (unplugged or closed). Connect again when it is back.",
        std::string(), plat::MB_OK | plat::MB_ICONWARNING);
}

void CKelvaro_SetupDlg::LogSentCommand(const std::string& text) {
    m_dataLog->PrependEntry(IDC_SEND_LOG, text, m_clock());
}

void CKelvaro_SetupDlg::LogReceivedReply(const std::string& text) {
    const std::string shown = text == "initialize succesed!" ? "Initialization Completed!"
                                                             : ReceivedLogText(text, g_CurrentCommandId);
    m_dataLog->PrependEntry(IDC_RECV_LOG, shown, m_clock());
}
