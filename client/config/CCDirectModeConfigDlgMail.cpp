// The configuration page's e-mail area: the account and its checks, the recipients and their
// test e-mails, and the alarm e-mail thread that mails what the live view queues.
#include "client/config/CCDirectModeConfigDlg.h"

#include "client/mail/CMailSender.h"
#include "client/records/ClientGlobals.h"
#include "platform/ui/MessagePort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <chrono>
#include <string>

namespace {

// The chosen text itself is stored in MailSettings::AUTH, not its index, and InitMailControls
// looks it up again by exact match. Changing a string here leaves settings saved under the old
// text without a match.
const char* const kLoginMethods[] = {"No Login", "Authentication Login", "Plain Login"};

// One recipient row: the ids of its address box and its tick box, and pointers to the MailSettings
// members behind them. Applied to any MailSettings object, they let one loop or handler serve each
// row.
struct Recipient {
    int edit;
    int enable;
    std::string MailSettings::*address;
    int MailSettings::*enabled;
};
// The position is the recipient number less one, so "Email 2 Test" passes 2 and works on
// kRecipients[1]. AlarmRecipients also lists the addresses in this order.
constexpr Recipient kRecipients[3] = {
    {CCDirectModeConfigDlg::IDC_RECIPIENT1, CCDirectModeConfigDlg::IDC_RECIPIENT1_ENABLE,
     &MailSettings::Adress1, &MailSettings::Adress1Enable},
    {CCDirectModeConfigDlg::IDC_RECIPIENT2, CCDirectModeConfigDlg::IDC_RECIPIENT2_ENABLE,
     &MailSettings::Adress2, &MailSettings::Adress2Enable},
    {CCDirectModeConfigDlg::IDC_RECIPIENT3, CCDirectModeConfigDlg::IDC_RECIPIENT3_ENABLE,
     &MailSettings::Adress3, &MailSettings::Adress3Enable},
};

// A rough test: one @ and one dot anywhere in the text are enough, in either order.
bool LooksLikeAddress(const std::string& address) {
    return address.find('@') != std::string::npos && address.find('.') != std::string::npos;
}

// Hands back a whole copy, so a caller can check it or send mail with it for as long as it likes
// without staying inside With.
MailSettings CopyMailSettings() {
    return g_MailSettings.With([](const MailSettings& s) { return s; });
}

} // namespace

// Only creates and wires the controls. InitMailControls fills them and finds them by the same ids,
// so it has to run after this.
void CCDirectModeConfigDlg::BuildMailControls() {
    auto label = [this](int id, const char* text, int x, int y, int w) {
        AddControl(id, new QLabel(QString::fromLatin1(text)), Dlu(x, y, w, 10));
    };
    // Returns the new box so that the port and password lines can go on to set a validator or an
    // echo mode.
    auto edit = [this](int id, int x, int y) { return AddControl(id, new QLineEdit, Dlu(x, y, 98, 12)); };

    AddControl(IDC_EMAIL_GROUP, new QGroupBox(QStringLiteral("Email Setup")), Dlu(4, 36, 637, 114));
    AddControl(IDC_EMAIL_SERVER_GROUP, new QGroupBox(QStringLiteral("E-mail Server ")), Dlu(7, 46, 219, 98));
    label(IDC_SENDER_ADDRESS_LABEL, "Outgoing E-mail Address :", 11, 62, 106);
    edit(IDC_SENDER_ADDRESS, 119, 59);
    label(IDC_MAIL_SERVER_LABEL, "Outgoing E-mail Server :", 11, 78, 106);
    edit(IDC_MAIL_SERVER, 119, 75);
    label(IDC_MAIL_PORT_LABEL, "E-mail Server Port :", 11, 94, 106);
    // Typing is limited to digits, but an empty box and any number of digits pass. The port stays
    // text throughout, and CheckMailAccount refuses just the empty one.
    edit(IDC_MAIL_PORT, 119, 91)
        ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    label(IDC_MAIL_PASSWORD_LABEL, "Password :", 11, 110, 106);
    edit(IDC_MAIL_PASSWORD, 119, 107)->setEchoMode(QLineEdit::Password);
    label(IDC_MAIL_METHOD_LABEL, "SMTP Authentication Method :", 11, 126, 106);
    AddControl(IDC_MAIL_METHOD, new QComboBox, Dlu(119, 123, 98, 13));

    AddControl(IDC_RECIPIENT_GROUP, new QGroupBox(QStringLiteral("Recipient E-mail")), Dlu(231, 46, 236, 65));
    label(IDC_RECIPIENT1_LABEL, "E-mail Address 1 :", 240, 62, 82);
    edit(IDC_RECIPIENT1, 324, 59);
    label(IDC_RECIPIENT2_LABEL, "E-mail Address 2 :", 240, 78, 82);
    edit(IDC_RECIPIENT2, 324, 75);
    label(IDC_RECIPIENT3_LABEL, "E-mail Address 3 :", 240, 94, 82);
    edit(IDC_RECIPIENT3, 324, 94);
    AddControl(IDC_RECIPIENT1_ENABLE, new QCheckBox, Dlu(442, 60, 12, 10));
    AddControl(IDC_RECIPIENT2_ENABLE, new QCheckBox, Dlu(442, 76, 12, 10));
    AddControl(IDC_RECIPIENT3_ENABLE, new QCheckBox, Dlu(442, 94, 12, 10));
    AddControl(IDC_MAIL_TEST1, new QPushButton(QStringLiteral("Email 1 Test")), Dlu(231, 122, 66, 14));
    AddControl(IDC_MAIL_TEST2, new QPushButton(QStringLiteral("Email 2 Test")), Dlu(316, 122, 66, 14));
    AddControl(IDC_MAIL_TEST3, new QPushButton(QStringLiteral("Email 3 Test")), Dlu(401, 122, 66, 14));
    AddControl(IDC_RESULT_GROUP, new QGroupBox, Dlu(472, 46, 162, 98));
    auto* result = AddControl(IDC_MAIL_RESULT, new QPlainTextEdit, Dlu(476, 58, 153, 78));
    result->setReadOnly(true);
    // Starts hidden, yet its command is connected below like the others, so showing the button is
    // enough to make it work.
    AddControl(IDC_MAIL_SAVE, new QPushButton(QStringLiteral("Save")), Dlu(443, 11, 66, 14))->hide();
    // Each lower() puts its box at the bottom of the stack, behind the controls it frames.
    // IDC_EMAIL_GROUP comes last and so ends beneath the three smaller boxes that lie inside it.
    for (int id : {IDC_EMAIL_SERVER_GROUP, IDC_RECIPIENT_GROUP, IDC_RESULT_GROUP, IDC_EMAIL_GROUP})
        Item(id)->lower();

    OnCommand(IDC_MAIL_SAVE, [this] { OnSaveMail(); });
    OnCommand(IDC_MAIL_TEST1, [this] { OnTestMail(1); });
    OnCommand(IDC_MAIL_TEST2, [this] { OnTestMail(2); });
    OnCommand(IDC_MAIL_TEST3, [this] { OnTestMail(3); });
    OnCommand(IDC_RECIPIENT1_ENABLE, [this] { OnRecipientEnable(1); });
    OnCommand(IDC_RECIPIENT2_ENABLE, [this] { OnRecipientEnable(2); });
    OnCommand(IDC_RECIPIENT3_ENABLE, [this] { OnRecipientEnable(3); });
}

// Loads the stored settings into the controls. The method list is cleared before it is filled, so
// a repeated call does not double its entries.
void CCDirectModeConfigDlg::InitMailControls() {
    auto* method = ItemAs<QComboBox>(IDC_MAIL_METHOD);
    method->clear();
    for (const char* text : kLoginMethods)
        method->addItem(QString::fromLatin1(text));
    const MailSettings s = CopyMailSettings();
    SetItemText(IDC_SENDER_ADDRESS, s.Address);
    SetItemText(IDC_MAIL_SERVER, s.Server);
    SetItemText(IDC_MAIL_PORT, s.Port);
    // A stored password that this user's key cannot open is never shown; it must be typed again.
    SetItemText(IDC_MAIL_PASSWORD, MailPasswordUnopened(s) ? std::string() : s.PW);
    // A stored method that is not in the list makes findText return -1, which leaves the box with
    // nothing selected instead of silently picking the first method.
    method->setCurrentIndex(
        method->findText(QString::fromStdString(s.AUTH), Qt::MatchExactly | Qt::MatchCaseSensitive));
    for (const Recipient& r : kRecipients) {
        SetItemText(r.edit, s.*r.address);
        SetChecked(r.enable, s.*r.enabled != 0);
    }
    if (MailPasswordUnopened(s))
        SetResultText(kUnopenedMailPassword);
}

// Returns the text of the first check that fails, or an empty string when the account passes. It
// works on values, not on controls, so SaveMailAccount can use it for what is typed and OnTestMail
// for what is stored.
std::string CCDirectModeConfigDlg::CheckMailAccount(const std::string& address, const std::string& server,
                                                    const std::string& port, const std::string& password,
                                                    const std::string& method) {
    if (address.empty())
        return "Email Address is empty .";
    if (!LooksLikeAddress(address))
        return "Email Address Format is error .";
    if (server.empty())
        return "Email Server is empty .";
    if (port.empty())
        return "Email Server Port is empty .";
    if (password.empty())
        return "Email Password is empty .";
    if (method.empty())
        return "Smtp Method  is empty .";
    return {};
}

// Builds the list for one alarm e-mail, joined by semicolons with none at the end. With addresses
// A, B and C and B not ticked, the result is "A;C". An empty result means nobody is to be mailed,
// and AlarmMailRound then drops its queue.
std::string CCDirectModeConfigDlg::AlarmRecipients(const MailSettings& settings) {
    std::string list;
    for (const Recipient& r : kRecipients) {
        const std::string& address = settings.*r.address;
        if (address.empty() || settings.*r.enabled == 0)
            continue;
        if (!list.empty())
            list += ";";
        list += address;
    }
    return list;
}

void CCDirectModeConfigDlg::SetResultText(const std::string& text) {
    // The result box shows lines; the texts may carry CR LF.
    std::string shown;
    shown.reserve(text.size());
    // Drops a CR only when an LF follows directly: "a\r\nb" is shown as "a\nb", while a lone CR,
    // also one at the very end, is kept.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            shown += text[i];
    SetItemText(IDC_MAIL_RESULT, shown);
}

// Takes the account from the form into the settings and onto disk, all or nothing: a failed check
// returns false with the stored account untouched. Recipients and the time-out are not changed
// here.
bool CCDirectModeConfigDlg::SaveMailAccount() {
    SetResultText("");
    const std::string address = GetItemText(IDC_SENDER_ADDRESS);
    const std::string server = GetItemText(IDC_MAIL_SERVER);
    const std::string port = GetItemText(IDC_MAIL_PORT);
    const std::string password = GetItemText(IDC_MAIL_PASSWORD);
    const std::string method = GetItemText(IDC_MAIL_METHOD);
    const std::string failure = CheckMailAccount(address, server, port, password, method);
    if (!failure.empty()) {
        // InitMailControls leaves the password box empty when the stored password cannot be
        // opened. In that case the user is told the real reason instead of the general message
        // about an empty field, even if another field failed first.
        SetResultText(password.empty() && MailPasswordUnopened(CopyMailSettings()) ? kUnopenedMailPassword
                                                                                   : failure);
        return false;
    }
    // The five fields change inside one With call, so the account is replaced as a whole and
    // CopyMailSettings does not pick up half of an old one.
    g_MailSettings.With([&](MailSettings& s) {
        s.Address = address;
        s.Server = server;
        s.Port = port;
        s.PW = password;
        s.AUTH = method;
    });
    WriteMailSettings(GetExeFolder());
    return true;
}

// Saves the form, checks the stored account and the typed recipient, then sends from a worker
// thread so that a slow server does not freeze the page. The recipient number runs from 1 to 3 and
// is not checked.
void CCDirectModeConfigDlg::OnTestMail(int recipient) {
    SaveMailAccount();
    SetResultText("");
    // The test runs on the last account that passed a save.
    const MailSettings account = CopyMailSettings();
    const std::string failure =
        CheckMailAccount(account.Address, account.Server, account.Port, account.PW, account.AUTH);
    // The account can pass each field check and still hold a password that was never opened, so
    // this is asked separately.
    if (!failure.empty() || MailPasswordUnopened(account)) {
        SetResultText(failure.empty() ? kUnopenedMailPassword : failure);
        return;
    }
    const Recipient& r = kRecipients[recipient - 1];
    // The address comes from the box as typed, and the tick box plays no part: a recipient
    // switched off for alarms can still be tested.
    const std::string address = GetItemText(r.edit);
    const std::string name = "Email Address " + std::to_string(recipient);
    if (address.empty()) {
        SetResultText(name + " is empty .");
        return;
    }
    if (!LooksLikeAddress(address)) {
        SetResultText(name + " Format is error .");
        return;
    }
    // Stored before the busy check, so a valid address is kept even when a running test turns this
    // one away.
    g_MailSettings.With([&](MailSettings& s) { s.*r.address = address; });
    WriteMailSettings(GetExeFolder());

    if (m_testBusy.load()) {
        SetResultText("E-mail is testting ,Thread running...");
        return;
    }
    // Set before the sender is touched and before the thread exists. The flag gives m_testSender
    // to one test at a time; without it a second click would change the account or the recipient
    // under a running send.
    m_testBusy = true;
    m_testSender->SetAccount(account.Address, account.Server, account.Port, account.PW, account.AUTH);
    m_testSender->SetTimeoutSeconds(account.Timeout);
    m_testSender->SetTestRecipients(address);
    m_testSender->SetBody("Corvane Test Email");
    m_testSender->SetSenderName("Corvane Test Email");
    m_testSender->SetSubject("Corvane Test Email");
    SetResultText("E-mail is testting ,please wait...");
    // When no thread starts, nobody else would clear the flag, and each later test would be
    // refused as still running.
    if (!m_workers.Start([this] { TestMailThread(); })) {
        m_testBusy = false;
        SetResultText("The test e-mail could not be started: the system has no thread to spare.");
    }
}

// Runs on a worker thread. The flag is cleared after the report has returned, so whoever waits in
// WaitTestMail finds the result already handed over.
void CCDirectModeConfigDlg::TestMailThread() {
    m_testSender->SendTestMail();
    ReportFromWorker(m_testSender->GetResultText());
    m_testBusy = false;
}

// Serves the UI thread's messages while it waits. A plain blocking wait would hold up
// TestMailThread, whose report needs that same thread to take it.
bool CCDirectModeConfigDlg::WaitTestMail(int timeoutMs) {
    return plat::WaitPumping([this] { return !m_testBusy.load(); }, timeoutMs);
}

// Stores and writes the tick at once, without the account checks of SaveMailAccount. An address
// typed but not yet tested is not saved by this.
void CCDirectModeConfigDlg::OnRecipientEnable(int recipient) {
    const Recipient& r = kRecipients[recipient - 1];
    const int enabled = IsChecked(r.enable) ? 1 : 0;
    g_MailSettings.With([&](MailSettings& s) { s.*r.enabled = enabled; });
    WriteMailSettings(GetExeFolder());
}

// Blocks until the UI thread has taken the text, so callers must hold no lock that the UI thread
// may want. Without a port the text is dropped.
void CCDirectModeConfigDlg::ReportFromWorker(const std::string& text) {
    // Valid only during the call: the UI thread copies it into the result box.
    if (auto port = Port())
        port->Send(WM_MAIL_RESULT, 0, reinterpret_cast<plat::LPARAM>(&text));
}

// ---------------------------------------------------------------- alarm e-mail thread

void CCDirectModeConfigDlg::SetAlarmMailSend(AlarmMailSend send) {
    // AlarmMailRound copies the function under this lock, so it can be replaced while the thread
    // runs; a send already under way finishes with the old one.
    std::lock_guard lock(m_alarmMutex);
    m_alarmSend = std::move(send);
}

// The kick ends the wait in progress. Without it the new interval would count only after the old
// one had run out.
void CCDirectModeConfigDlg::SetAlarmIntervalForTest(int milliseconds) {
    {
        std::lock_guard lock(m_alarmMutex);
        m_alarmIntervalMs = milliseconds;
        m_alarmKick = true;
    }
    m_alarmWake.notify_all();
}

// Does nothing while the thread runs. The running flag is set here and not in the thread, so a
// StopAlarmThread that follows at once still waits for a thread that has not yet begun.
void CCDirectModeConfigDlg::StartAlarmThread() {
    {
        std::lock_guard lock(m_alarmMutex);
        if (m_alarmRunning)
            return;
        m_alarmStop = false;
        m_alarmRunning = true;
    }
    if (!m_workers.Start([this] { AlarmMailThread(); })) {
        std::lock_guard lock(m_alarmMutex);
        m_alarmRunning = false;
    }
}

// Takes m_alarmMutex itself, so it must not be called with that lock held; StopAlarmThread unlocks
// before it polls this.
bool CCDirectModeConfigDlg::AlarmThreadRunning() const {
    std::lock_guard lock(m_alarmMutex);
    return m_alarmRunning;
}

// Ends the wait between rounds at once, but a round under way runs to its end, including a send.
// Returns when the thread has cleared its running flag.
void CCDirectModeConfigDlg::StopAlarmThread() {
    std::unique_lock lock(m_alarmMutex);
    m_alarmStop = true;
    m_alarmWake.notify_all();
    // Waits serving the UI thread, which the thread may be reporting to.
    lock.unlock();
    plat::WaitPumping([this] { return !AlarmThreadRunning(); });
}

// Runs one round straight away and then one per interval until it is told to stop.
void CCDirectModeConfigDlg::AlarmMailThread() {
    std::unique_lock lock(m_alarmMutex);
    while (!m_alarmStop) {
        // A round takes m_alarmMutex itself and may spend long on the server, so the lock is open
        // meanwhile; holding it would deadlock on the first send.
        lock.unlock();
        AlarmMailRound();
        lock.lock();
        // The condition is tested before sleeping too, so a stop or kick that came during the
        // round is not missed, and a chance wake-up does not start a round early.
        m_alarmWake.wait_for(lock, std::chrono::milliseconds(m_alarmIntervalMs),
                             [this] { return m_alarmStop || m_alarmKick; });
        m_alarmKick = false;
    }
    m_alarmRunning = false;
}

// Counts neither the text being sent right now nor those still in AlarmMailQueue, which the next
// round collects.
std::size_t CCDirectModeConfigDlg::AlarmMailsWaiting() const {
    std::lock_guard lock(m_pendingMutex);
    return m_alarmPending.size();
}

// Sends at most one e-mail per call, so a backlog of five needs at least five rounds. Runs on the
// alarm thread and lets go of m_pendingMutex before anything slow.
void CCDirectModeConfigDlg::AlarmMailRound() {
    std::unique_lock pendingLock(m_pendingMutex);
    // What the live view queued joins the texts waiting here, oldest first.
    AlarmMailQueue.With([&](std::deque<std::string>& q) {
        // A fresh text starts with zero tries. Moving and clearing happen in one With call, so
        // nothing queued in between is wiped unread.
        for (auto& text : q)
            m_alarmPending.push_back({std::move(text), 0});
        q.clear();
    });
    if (m_alarmPending.empty())
        return;
    const MailSettings account = CopyMailSettings();
    const std::string recipients = AlarmRecipients(account);
    if (recipients.empty() || account.Address.empty() || account.Server.empty() || account.Port.empty() ||
        account.PW.empty() || account.AUTH.empty() || MailPasswordUnopened(account)) {
        // Nobody to mail, or no account: what has queued up is dropped, as the user chose.
        const std::size_t dropped = m_alarmPending.size();
        m_alarmPending.clear();
        // Released before the report, which waits for the UI thread; that thread may itself be
        // asking AlarmMailsWaiting for this lock.
        pendingLock.unlock();
        // Only the unopened password is reported. Missing recipients or account fields drop the
        // texts silently.
        if (MailPasswordUnopened(account))
            ReportFromWorker(std::to_string(dropped) + " alarm e-mail(s) not sent: " + kUnopenedMailPassword);
        return;
    }
    // A server that answers slowly must not let the texts pile up without end: the oldest go.
    std::size_t dropped = 0;
    // With three texts above the bound, the three at the front go and the fourth is the one sent
    // in this round.
    while (m_alarmPending.size() > kAlarmQueueBound) {
        m_alarmPending.pop_front();
        ++dropped;
    }
    // Taken out of the queue before sending, so the lock is free during the send. A failure has to
    // put it back.
    PendingAlarm alarm = std::move(m_alarmPending.front());
    m_alarmPending.pop_front();
    pendingLock.unlock();
    if (dropped > 0)
        ReportFromWorker(std::to_string(dropped) +
                         " alarm e-mail(s) dropped, the oldest first: no more than " +
                         std::to_string(kAlarmQueueBound) + " wait to be sent.");

    AlarmMailSend send;
    {
        // Copied so that the lock is not held while the mail goes out.
        std::lock_guard lock(m_alarmMutex);
        send = m_alarmSend;
    }
    std::string result;
    const bool sent = send ? send(account, recipients, alarm.text, result)
                           : SendAlarmWithSender(account, recipients, alarm.text, result);
    if (sent)
        return;
    // A failed e-mail is tried again after the texts behind it, so one bad moment of the
    // server does not hold up every later alarm.
    ++alarm.tries;
    // Counts the failure just added: with a limit of 3, the first and second failures go back into
    // the queue and the third drops the text for good.
    if (alarm.tries >= kAlarmMailTries) {
        ReportFromWorker("Alarm e-mail dropped after " + std::to_string(kAlarmMailTries) +
                         " tries: " + result + "\r\n" + alarm.text);
        return;
    }
    ReportFromWorker("Alarm e-mail failed (try " + std::to_string(alarm.tries) + " of " +
                     std::to_string(kAlarmMailTries) + "), will try again: " + result);
    // Locked anew, as the queue was open during the send. The try count travels with the text, so
    // going to the back does not win it extra tries.
    std::lock_guard lock(m_pendingMutex);
    m_alarmPending.push_back(std::move(alarm));
}

// The default way to send when no function was set through SetAlarmMailSend. It uses its own
// sender object, so a test e-mail running at the same time cannot change this account or text.
bool CCDirectModeConfigDlg::SendAlarmWithSender(const MailSettings& account, const std::string& recipients,
                                                const std::string& body, std::string& resultText) {
    m_alarmSender->SetAccount(account.Address, account.Server, account.Port, account.PW, account.AUTH);
    m_alarmSender->SetTimeoutSeconds(account.Timeout);
    m_alarmSender->SetSenderName("Corvane");
    m_alarmSender->SetBody(body);
    m_alarmSender->SetSubject("Corvane Alarm Email");
    const bool sent = m_alarmSender->SendAlarmMail(recipients, body);
    resultText = m_alarmSender->GetResultText();
    return sent;
}
