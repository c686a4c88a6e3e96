// The setup page's recipient lists, mail account and test e-mails, and its alarm e-mail thread.
#include "client/dataservice/CLiveSortDataDlg.h"

#include "client/dataservice/DataServiceGlobals.h"
#include "client/dataservice/PageXml.h"
#include "client/mail/CBase64Coder.h"
#include "client/mail/CMailSender.h"
#include "client/records/ClientGlobals.h"
#include "platform/system/System.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include <chrono>

namespace {

bool LooksLikeAddress(const std::string& address) {
    return address.find('@') != std::string::npos && address.find('.') != std::string::npos;
}

// A recipient list cell: the file's bytes, shown by its encoding and given back unchanged.
std::string Cell(QTableWidget* list, int row, int column) {
    // A position that was never given an item yields a null pointer and reads as an empty string.
    const QTableWidgetItem* item = list->item(row, column);
    return item ? plat::CellBytes(*item) : std::string();
}

void SetCell(QTableWidget* list, int row, int column, const std::string& bytes, plat::TextEncoding encoding) {
    // The table takes ownership of the item in setItem and deletes the item it held at that
    // position before, so nothing is freed here.
    auto* item = new QTableWidgetItem;
    plat::SetCellBytes(*item, bytes, encoding);
    list->setItem(row, column, item);
}

std::string FilePath(const char* name) {
    return plat::JoinPath(plat::GetExeFolder(), name);
}

// A stored password: a sealed value is opened, and one this user's key cannot open stays the
// sealed text (plat::IsUnopenedSecret: kept in the file, never sent); a value of the older form
// is the Base64 of the password, and is sealed at the next save.
std::string OpenPassword(const std::string& stored) {
    if (stored.empty())
        return {};
    // Tested before the Base64 step, so that sealed text is never handed to the decoder. A stored
    // value that is neither sealed nor decodable counts as no password.
    if (plat::IsSealed(stored))
        return plat::OpenStoredSecret(stored);
    std::string plain;
    return CBase64Coder::DecodeText(stored, plain) ? plain : std::string();
}

} // namespace

// Creates the controls of both groups, then binds their commands. It has to run before
// LoadRecipientList and the other list methods, which use m_recipientList without a null test.
void CLiveSortDataDlg::BuildMailControls() {
    auto label = [this](int id, const char* text, int x, int y, int w) {
        AddControl(id, new QLabel(QString::fromLatin1(text)), Dlu(x, y, w, 10));
    };
    auto button = [this](int id, const char* text, int x, int y) {
        return AddControl(id, new QPushButton(QString::fromLatin1(text)), Dlu(x, y, 50, 14));
    };
    auto result = [this](int id, int x, int y, int w, int h) {
        AddControl(id, new QPlainTextEdit, Dlu(x, y, w, h))->setReadOnly(true);
    };
    AddControl(IDC_RECIPIENT_GROUP, new QGroupBox(QStringLiteral("Recipient E-mail")), Dlu(360, 5, 352, 182));
    AddControl(IDC_DATA_EMAIL, new QRadioButton(QStringLiteral("Data Email")), Dlu(370, 18, 60, 10));
    AddControl(IDC_ALARM_EMAIL, new QRadioButton(QStringLiteral("Alarm Email")), Dlu(440, 18, 60, 10));
    m_recipientList = AddControl(IDC_RECIPIENT_LIST, new QTableWidget, Dlu(370, 32, 332, 70));
    m_recipientList->setColumnCount(3);
    m_recipientList->setHorizontalHeaderLabels(
        {QStringLiteral("E-mail ID"), QStringLiteral("E-mail Address"), {}});
    m_recipientList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_recipientList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_recipientList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_recipientList->setColumnWidth(0, 80);
    // The first column takes 80 pixels and this one the rest of the list's width, less 4 to spare.
    // The width is worked out from the same 332 units as the list itself, so the two numbers have
    // to change together.
    m_recipientList->setColumnWidth(1, Dlu(0, 0, 332, 0).width() - 84);
    m_recipientList->setColumnHidden(2, true); // the description, shown in its own field
    label(IDC_ADDRESS_LABEL, "E-mail Address :", 370, 109, 60);
    AddControl(IDC_ADDRESS, new QLineEdit, Dlu(432, 107, 150, 12));
    label(IDC_DESCRIPTION_LABEL, "Description :", 370, 125, 60);
    AddControl(IDC_DESCRIPTION, new QPlainTextEdit, Dlu(432, 123, 150, 24));
    button(IDC_RECIPIENT_ADD, "Add", 590, 107);
    button(IDC_RECIPIENT_DELETE, "Delete", 645, 107);
    button(IDC_RECIPIENT_TEST, "Test", 590, 125);
    button(IDC_RECIPIENT_CLEAR, "Clear", 645, 125)->hide();
    result(IDC_RECIPIENT_RESULT, 370, 151, 332, 30);

    AddControl(IDC_SERVER_GROUP, new QGroupBox(QStringLiteral("E-mail Server ")), Dlu(360, 190, 352, 136));
    auto edit = [this](int id, int y) { return AddControl(id, new QLineEdit, Dlu(482, y, 110, 12)); };
    label(IDC_SENDER_LABEL, "Outgoing E-mail Address :", 370, 206, 110);
    edit(IDC_SENDER_ADDRESS, 204);
    label(IDC_SERVER_LABEL, "Outgoing E-mail Server :", 370, 222, 110);
    edit(IDC_SERVER, 220);
    label(IDC_PORT_LABEL, "E-mail Server Port :", 370, 238, 110);
    // The pattern accepts digits only but also an empty text, so CheckServerFields still has to
    // test for an empty port.
    edit(IDC_PORT, 236)
        ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    label(IDC_PASSWORD_LABEL, "Password :", 370, 254, 110);
    edit(IDC_PASSWORD, 252)->setEchoMode(QLineEdit::Password);
    label(IDC_METHOD_LABEL, "SMTP Authentication Method :", 370, 270, 110);
    AddControl(IDC_METHOD, new QComboBox, Dlu(482, 268, 110, 13));
    button(IDC_SERVER_SAVE, "Save", 600, 204);
    button(IDC_SERVER_TEST, "Test", 655, 204);
    result(IDC_SERVER_RESULT, 370, 288, 332, 32);
    // Puts the frames at the bottom of the stacking order, so that they neither cover the other
    // controls nor take their mouse clicks.
    for (int id : {IDC_RECIPIENT_GROUP, IDC_SERVER_GROUP})
        Item(id)->lower();

    // The choice is 0 for the data list and 1 for the alarm list; LoadRecipientList tests for 1
    // and treats any other value as the data list.
    OnCommand(IDC_DATA_EMAIL, [this] { OnListChoice(0); });
    OnCommand(IDC_ALARM_EMAIL, [this] { OnListChoice(1); });
    OnCommand(IDC_RECIPIENT_LIST, [this] { OnRecipientClicked(); });
    OnCommand(IDC_RECIPIENT_ADD, [this] { OnRecipientAdd(); });
    OnCommand(IDC_RECIPIENT_DELETE, [this] { OnRecipientDelete(); });
    OnCommand(IDC_RECIPIENT_TEST, [this] { OnRecipientTest(); });
    OnCommand(IDC_SERVER_SAVE, [this] { OnServerSave(); });
    OnCommand(IDC_SERVER_TEST, [this] { OnServerTest(); });
}

// ---------------------------------------------------------------- recipient lists

void CLiveSortDataDlg::OnListChoice(int choice) {
    m_listChoice = choice;
    LoadRecipientList();
}

void CLiveSortDataDlg::LoadRecipientList() {
    // Cleared before the read, so a file that is missing or cannot be read leaves an empty list,
    // not the rows of the list shown before.
    m_recipientList->setRowCount(0);
    m_listFilePath = FilePath(m_listChoice == 1 ? "UserAlarmE-mail.xml" : "UserE-mail.xml");
    std::vector<pagexml::Attributes> entries;
    std::vector<std::string> addresses;
    // A file not there yet will be written declaring ISO-8859-1.
    m_recipientEncoding = plat::TextEncoding::Latin1;
    if (pagexml::ReadElements(m_listFilePath, "EMAIL", "EMAILINFO", entries, &m_recipientEncoding) ==
        pagexml::Read::Ok) {
        for (const pagexml::Attributes& a : entries) {
            const int row = m_recipientList->rowCount();
            m_recipientList->insertRow(row);
            // The number shown is only the position counted from 1. It is neither read from the
            // file nor written to it.
            m_recipientList->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
            // Attributes are taken by position: 0 must stay the address and 1 the description, the
            // order in which SaveRecipientList writes them.
            SetCell(m_recipientList, row, 1, pagexml::ValueAt(a, 0), m_recipientEncoding);
            SetCell(m_recipientList, row, 2, pagexml::ValueAt(a, 1), m_recipientEncoding);
            addresses.push_back(pagexml::ValueAt(a, 0));
        }
    }
    // What is typed there goes into this file.
    for (int id : {IDC_ADDRESS, IDC_DESCRIPTION})
        SetItemEncoding(id, m_recipientEncoding);
    // The addresses were gathered in a local vector, so the lock is held for the copy alone and
    // not while the file is read.
    std::lock_guard lock(m_mutex);
    m_shownAddresses = addresses;
}

// Rebuilds the whole list from the table, taking the description from the hidden third column. Add
// and delete therefore change the table first and call this afterwards.
void CLiveSortDataDlg::SaveRecipientList() {
    std::vector<pagexml::Attributes> entries;
    std::vector<std::string> addresses;
    for (int row = 0; row < m_recipientList->rowCount(); ++row) {
        entries.push_back(
            {{"Address", Cell(m_recipientList, row, 1)}, {"Description", Cell(m_recipientList, row, 2)}});
        addresses.push_back(Cell(m_recipientList, row, 1));
    }
    pagexml::WriteElements(m_listFilePath, "EMAIL", "EMAILINFO", entries, m_recipientEncoding);
    {
        std::lock_guard lock(m_mutex);
        m_shownAddresses = addresses;
    }
    // This takes the addresses from disk, not from the table, so it has to come after the write.
    // It runs for either list, and m_mutex has been released by the end of the block above.
    LoadAlarmRecipients();
}

void CLiveSortDataDlg::LoadAlarmRecipients() {
    std::vector<pagexml::Attributes> entries;
    std::string joined;
    pagexml::ReadElements(FilePath("UserAlarmE-mail.xml"), "EMAIL", "EMAILINFO", entries);
    for (const pagexml::Attributes& a : entries) {
        if (!joined.empty())
            joined += ";";
        joined += pagexml::ValueAt(a, 0);
    }
    AlarmRecipients.With([&](std::string& r) { r = joined; });
}

void CLiveSortDataDlg::OnRecipientClicked() {
    // The list allows a single selected row, so the first one is the only one. Without a selection
    // the two fields keep what they hold.
    const auto rows = m_recipientList->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    SetItemText(IDC_ADDRESS, Cell(m_recipientList, rows.front().row(), 1));
    SetItemText(IDC_DESCRIPTION, Cell(m_recipientList, rows.front().row(), 2));
}

// The tests run in order and the first failure is the one shown. With nine rows a tenth is
// accepted; with ten the next is refused. Nothing changes until all tests pass, so after a refusal
// the typed text is still in the fields.
void CLiveSortDataDlg::OnRecipientAdd() {
    const std::string address = GetItemText(IDC_ADDRESS);
    const std::string description = GetItemText(IDC_DESCRIPTION);
    std::string failure;
    if (address.empty())
        failure = "E-mail Address is empty.";
    else if (!LooksLikeAddress(address))
        failure = "Email Address Format is error .";
    else if (description.empty())
        failure = "E-mail Description is empty.";
    else if (m_recipientList->rowCount() >= 10)
        failure = "E-mail Address most can only save ten.";
    // Skipped when an earlier test has failed, and ended by the first match. The comparison is
    // byte for byte, so addresses that differ only in case count as different.
    for (int row = 0; failure.empty() && row < m_recipientList->rowCount(); ++row)
        if (Cell(m_recipientList, row, 1) == address)
            failure = "E-mail Address already exists.";
    if (!failure.empty()) {
        SetStatus(IDC_RECIPIENT_RESULT, failure);
        return;
    }
    const int row = m_recipientList->rowCount();
    m_recipientList->insertRow(row);
    m_recipientList->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    SetCell(m_recipientList, row, 1, address, m_recipientEncoding);
    SetCell(m_recipientList, row, 2, description, m_recipientEncoding);
    SaveRecipientList();
    SetItemText(IDC_ADDRESS, "");
    SetItemText(IDC_DESCRIPTION, "");
    SetStatus(IDC_RECIPIENT_RESULT, "E-mail Address add success.");
}

// The row is found by its address alone; the description only has to be non-empty. Clicking a row
// fills both fields through OnRecipientClicked.
void CLiveSortDataDlg::OnRecipientDelete() {
    const std::string address = GetItemText(IDC_ADDRESS);
    if (address.empty()) {
        SetStatus(IDC_RECIPIENT_RESULT, "E-mail Address is empty.");
        return;
    }
    if (GetItemText(IDC_DESCRIPTION).empty()) {
        SetStatus(IDC_RECIPIENT_RESULT, "E-mail Description is empty.");
        return;
    }
    for (int row = 0; row < m_recipientList->rowCount(); ++row) {
        if (Cell(m_recipientList, row, 1) != address)
            continue;
        m_recipientList->removeRow(row);
        SaveRecipientList();
        // Rebuilds the rows and so renumbers them: after the second of three is removed the
        // numbers would read 1 and 3, and the reload counts from 1 again. The loop returns below
        // and does not go on over the rebuilt table.
        LoadRecipientList();
        SetItemText(IDC_ADDRESS, "");
        SetItemText(IDC_DESCRIPTION, "");
        SetStatus(IDC_RECIPIENT_RESULT, "E-mail Address delete success.");
        return;
    }
    SetStatus(IDC_RECIPIENT_RESULT, "E-mail Address is not exists.");
}

void CLiveSortDataDlg::OnRecipientTest() {
    // Both tests use m_testSender, and m_busy keeps them from using it at the same time. While it
    // is set, either button only reports that a test is running.
    if (m_busy.load()) {
        SetStatus(IDC_RECIPIENT_RESULT, "E-mail is testting ,Thread running...");
        return;
    }
    const std::string address = GetItemText(IDC_ADDRESS);
    if (address.empty()) {
        SetStatus(IDC_RECIPIENT_RESULT, "E-mail address is empty.");
        return;
    }
    Account account;
    ReportTexts texts;
    {
        // Copied under the lock so that the sender can be set up without holding it.
        // CheckServerFields puts the typed fields into m_account whether or not they are saved, so
        // this test may use an account that is not in the file.
        std::lock_guard lock(m_mutex);
        account = m_account;
        texts = m_reportTexts;
    }
    if (plat::IsUnopenedSecret(account.password)) {
        SetStatus(IDC_RECIPIENT_RESULT, kUnopenedMailPassword);
        return;
    }
    // Set before the sender is touched. From here on each way out has to clear it, the worker at
    // its end or the failed start below; otherwise both tests would stay refused.
    m_busy = true;
    m_testSender->SetAccount(account.senderAddress, account.server, account.port, account.password,
                             account.method);
    m_testSender->SetSenderName(texts.senderName);
    m_testSender->SetSubject(texts.subject);
    m_testSender->SetBody(texts.body);
    m_testSender->SetAttachments(texts.attachments);
    SetStatus(IDC_RECIPIENT_RESULT, "E-mail is testting ,please wait...");
    // The address is captured by value because the local one is gone once this method returns. The
    // worker clears m_busy last: cleared any earlier, a new test could change m_testSender while
    // its result text is still being read.
    if (!m_testThreads.Start([this, address] {
            m_testSender->SendToAddress(address);
            StatusFromWorker(IDC_RECIPIENT_RESULT, m_testSender->GetResultText());
            m_busy = false;
        }))
        m_busy = false;
}

// ---------------------------------------------------------------- mail server

bool CLiveSortDataDlg::CheckServerFields() {
    // The fields are read into a local record first. m_account takes them further down even when a
    // test has failed, so the return value only says whether the account is complete, not whether
    // it was changed.
    Account fields;
    fields.senderAddress = GetItemText(IDC_SENDER_ADDRESS);
    fields.server = GetItemText(IDC_SERVER);
    fields.port = GetItemText(IDC_PORT);
    fields.password = GetItemText(IDC_PASSWORD);
    fields.method =
        ItemAs<QComboBox>(IDC_METHOD)->currentIndex() < 0 ? std::string() : GetItemText(IDC_METHOD);
    // A stored password that could not be opened stays the account's until one is typed.
    const bool keepUnopened = fields.password.empty() && plat::IsUnopenedSecret(AccountPassword());
    std::string failure;
    if (fields.senderAddress.empty())
        failure = "Email Address is empty .";
    else if (!LooksLikeAddress(fields.senderAddress))
        failure = "Email Address Format is error .";
    else if (fields.server.empty())
        failure = "Email Server is empty .";
    else if (fields.port.empty())
        failure = "Email Server Port is empty .";
    else if (keepUnopened)
        failure = kUnopenedMailPassword;
    else if (fields.password.empty())
        failure = "Email Password is empty .";
    else if (fields.method.empty())
        failure = "Smtp Method  is empty .";
    {
        // The page's account takes what was read; the login name is the sender address.
        std::lock_guard lock(m_mutex);
        m_account.senderAddress = fields.senderAddress;
        m_account.server = fields.server;
        m_account.port = fields.port;
        // In the kept case an empty field means "not typed again", not "no password", so the
        // sealed text stays. Otherwise the field's content wins, even when it is empty.
        if (!keepUnopened)
            m_account.password = fields.password;
        m_account.method = fields.method;
        // The login name follows the sender address only when address, server and port are all
        // filled in and the address passes the test; until then the former name stays.
        if (!fields.senderAddress.empty() && LooksLikeAddress(fields.senderAddress) &&
            !fields.server.empty() && !fields.port.empty())
            m_account.loginName = fields.senderAddress;
    }
    if (!failure.empty()) {
        SetStatus(IDC_SERVER_RESULT, failure);
        return false;
    }
    return true;
}

bool CLiveSortDataDlg::SaveHostAccount() {
    Account account;
    {
        std::lock_guard lock(m_mutex);
        account = m_account;
    }
    // Never in the clear, nor in a form anyone can decode: when sealing fails no password is kept.
    // One that could not be opened goes back as it stands.
    const std::string sealed =
        account.password.empty() ? std::string() : plat::StoredSecret(account.password);
    const std::string stored = plat::IsSealed(sealed) ? sealed : std::string();
    m_listFilePath = FilePath("HostE-mail.xml");
    // LoadHostAccount reads these attributes by position, so their order is part of the file
    // format: the password has to stay fifth and the method sixth. The sender address is also
    // written as "Name", so it comes back as the login name after a reload.
    return pagexml::WriteElements(m_listFilePath, "LISTTITLESETUP", "ListTitle",
                                  {{{"EmailAddress", account.senderAddress},
                                    {"Server", account.server},
                                    {"port", account.port},
                                    {"Name", account.senderAddress},
                                    {"Pass", stored},
                                    {"SMTP", account.method}}},
                                  m_accountEncoding);
}

void CLiveSortDataDlg::LoadHostAccount() {
    std::vector<pagexml::Attributes> entries;
    // Stays blank when the file is missing, cannot be read or has no entry. The blank account
    // still replaces the former one, both in m_account and in HostMailAccount.
    Account account;
    m_accountEncoding = plat::TextEncoding::Latin1;
    if (pagexml::ReadElements(FilePath("HostE-mail.xml"), "LISTTITLESETUP", "ListTitle", entries,
                              &m_accountEncoding) == pagexml::Read::Ok &&
        !entries.empty()) {
        const pagexml::Attributes& a = entries.front();
        account = {pagexml::ValueAt(a, 0),
                   pagexml::ValueAt(a, 1),
                   pagexml::ValueAt(a, 2),
                   pagexml::ValueAt(a, 3),
                   OpenPassword(pagexml::ValueAt(a, 4)),
                   pagexml::ValueAt(a, 5)};
    }
    {
        std::lock_guard lock(m_mutex);
        m_account = account;
    }
    // AlarmMailThread reads this shared record and not m_account. It holds the password as
    // OpenPassword returned it, either opened or still sealed, and the thread tests for the sealed
    // case.
    HostMailAccount.With([&](HostMailAccountRecord& host) {
        host = {account.senderAddress, account.server,   account.port,
                account.loginName,     account.password, account.method};
    });
}

// Takes m_mutex itself, so it has to be called without the lock held; CheckServerFields calls it
// before taking its own.
std::string CLiveSortDataDlg::AccountPassword() const {
    std::lock_guard lock(m_mutex);
    return m_account.password;
}

void CLiveSortDataDlg::OnServerSave() {
    if (!CheckServerFields())
        return;
    SaveHostAccount();
    SetStatus(IDC_SERVER_RESULT, "Save E-mail success.");
}

void CLiveSortDataDlg::OnServerTest() {
    // Tested before CheckServerFields, so that a refused test leaves m_account as it was.
    if (m_busy.load()) {
        SetStatus(IDC_SERVER_RESULT, "E-mail is testting ,Thread running...");
        return;
    }
    if (!CheckServerFields())
        return;
    Account account;
    {
        std::lock_guard lock(m_mutex);
        account = m_account;
    }
    m_busy = true;
    m_testSender->SetAccount(account.senderAddress, account.server, account.port, account.password,
                             account.method);
    // The account's test goes to the account's own address.
    m_testSender->SetTestRecipients(account.senderAddress);
    SetStatus(IDC_SERVER_RESULT, "E-mail is testting ,please wait...");
    // The flag is handed over as in OnRecipientTest: the worker clears it after reading the
    // result, or this method does when no thread starts.
    if (!m_testThreads.Start([this] {
            m_testSender->SendTestMail();
            StatusFromWorker(IDC_SERVER_RESULT, m_testSender->GetResultText());
            m_busy = false;
        }))
        m_busy = false;
}

// The condition is met once m_busy is clear, which covers both kinds of test mail but not the
// alarm thread; that one is ended by StopAlarmThread.
bool CLiveSortDataDlg::WaitMail(int timeoutMs) {
    return plat::WaitPumping([this] { return !m_busy.load(); }, timeoutMs);
}

// ---------------------------------------------------------------- alarm e-mail thread

void CLiveSortDataDlg::AlarmMailThread() {
    // The mutex is held only to look at m_alarmStop and to wait. It is released for the work, so a
    // slow mail holds up neither the page nor StopAlarmThread. The first pass runs at once, later
    // ones after m_pauseMs, and each sends at most one mail.
    std::unique_lock lock(m_mutex);
    while (!m_alarmStop) {
        lock.unlock();
        // Both values are copied, so a change made by the page during a send takes effect on the
        // next pass and never halfway through a mail.
        const HostMailAccountRecord account =
            HostMailAccount.With([](const HostMailAccountRecord& a) { return a; });
        const std::string recipients = AlarmRecipients.With([](const std::string& r) { return r; });
        const bool complete = !recipients.empty() && !account.senderAddress.empty() &&
                              !account.server.empty() && !account.port.empty() &&
                              !account.loginName.empty() && !account.password.empty() &&
                              !plat::IsUnopenedSecret(account.password) && !account.loginMethod.empty();
        // Without an account of its own (or with a password this user's key cannot open) the
        // thread leaves the texts to the configuration page's alarm thread, which mails them or
        // drops them by its own settings.
        std::string text;
        // The order of the two conditions matters: without a complete account TakeAlarmMail is not
        // called, so no text is taken that could not be sent.
        if (complete && TakeAlarmMail(text)) {
            m_alarmSender->SetAccount(account.senderAddress, account.server, account.port, account.password,
                                      account.loginMethod);
            m_alarmSender->SetSenderName("Corvane");
            m_alarmSender->SetBody(text);
            m_alarmSender->SetSubject("Corvane Alarm Email");
            m_alarmSender->SendAlarmMail(recipients, text);
        }
        lock.lock();
        // The wait releases the mutex and holds it again on return, as the loop's test needs.
        // Thanks to the condition a chance wake-up does not shorten the pause; only m_alarmStop
        // does.
        m_wake.wait_for(lock, std::chrono::milliseconds(m_pauseMs), [this] { return m_alarmStop; });
    }
}

// The flag is set under the mutex, so the thread cannot miss it between testing it and falling
// asleep. The lock has to be gone before the join, because the thread needs it to reach its next
// test. A mail under way is finished first, so the join can take that long. A second call finds
// the thread no longer joinable and does not join again.
void CLiveSortDataDlg::StopAlarmThread() {
    {
        std::lock_guard lock(m_mutex);
        m_alarmStop = true;
    }
    m_wake.notify_all();
    if (m_alarmThread.joinable())
        m_alarmThread.join();
}
