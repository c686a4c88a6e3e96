/*
 * Keeps two running logs, received replies and sent commands, and shows each in a read-only text
 * box. The strings m_recv and m_sent hold the text as written, and the boxes are refilled from
 * them after each change. Entries go in front, so the newest stands at the top. The headings carry
 * the date of the latest showing and are rewritten each time the page is shown.
 */
#include "setup/common/CDataLog.h"

#include "platform/system/LocalTime.h"
#include "platform/ui/TextCodec.h"
#include "setup/common/ReplyHelpers.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

CDataLog::CDataLog(QWidget* parent) : plat::Dialog(parent) {
    AddControl(IDC_RECV_HEADING, new QLabel, QRect(10, 6, 900, 20));
    auto* recv = AddControl(IDC_RECV_LOG, new QPlainTextEdit, QRect(10, 28, 900, 200));
    AddControl(IDC_SEND_HEADING, new QLabel, QRect(10, 236, 900, 20));
    auto* sent = AddControl(IDC_SEND_LOG, new QPlainTextEdit, QRect(10, 258, 900, 200));
    // Long lines are not wrapped, so a logged line stays on one line and is scrolled sideways.
    for (QPlainTextEdit* edit : {recv, sent}) {
        edit->setReadOnly(true);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
}

void CDataLog::showEvent(QShowEvent* event) {
    plat::Dialog::showEvent(event);
    OnShowWindow();
}

void CDataLog::OnShowWindow() {
    // A clock given by SetClock replaces the system time for the headings only; entries carry the
    // time passed with them.
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    const std::tm local = plat::LocalTime(now);
    // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 are shown as 1 and 2024.
    const std::string date = "[" + std::to_string(local.tm_mon + 1) + " / " + std::to_string(local.tm_mday) +
                             " / " + std::to_string(local.tm_year + 1900) + "]";
    SetItemText(IDC_RECV_HEADING,
                "->" + date +
                    "-----------------Recv Data logs------------------------------------------------------"
                    "---------------------------");
    SetItemText(IDC_SEND_HEADING,
                "->" + date +
                    "-----------------Send Command logs----------------------------------------------------"
                    "-----------------------");
}

void CDataLog::ClearLogs() {
    m_recv.clear();
    m_sent.clear();
    ShowLog(IDC_RECV_LOG);
    ShowLog(IDC_SEND_LOG);
}

std::string CDataLog::EntryStamp(std::time_t when) {
    return plat::FormatLocalTime("->[%m/%d/%y %X]", when) +
           "--------------------------------------------------------------------------------------";
}

void CDataLog::PrependEntry(int id, const std::string& entry, std::time_t when) {
    // Any id other than IDC_RECV_LOG selects the sent log, here and in LogText.
    std::string& log = id == IDC_RECV_LOG ? m_recv : m_sent;
    // The whole text is rebuilt for each entry and nothing trims it, so a log grows until
    // ClearLogs.
    log = EntryStamp(when) + "\r\n" + entry + "\r\n\r\n " + log;
    ShowLog(id);
}

const std::string& CDataLog::LogText(int id) const {
    return id == IDC_RECV_LOG ? m_recv : m_sent;
}

void CDataLog::ShowLog(int id) {
    auto* edit = ItemAs<QPlainTextEdit>(id);
    if (!edit)
        return;
    // The edit shows lines; the CR of each CR LF would show as a stray mark.
    std::string shown;
    shown.reserve(LogText(id).size());
    for (char c : LogText(id))
        if (c != '\r')
            shown += c;
    // Replies and commands are bytes of any origin: each is shown as well as it reads, and no
    // byte becomes a replacement mark.
    edit->setPlainText(plat::ShowMixedBytes(shown));
    // Returns to the top after each refill, where the newest entry stands.
    edit->verticalScrollBar()->setValue(0);
}
