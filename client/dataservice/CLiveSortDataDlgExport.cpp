// The setup page's timed export: at each period boundary the records the live view gathered
// go into a workbook (sheet "TimingData") in the chosen folder, and in the second mode the
// workbook is mailed to the recipient list shown.
#include "client/dataservice/CLiveSortDataDlg.h"

#include "client/dataservice/CWorksheetFile.h"
#include "client/dataservice/WorkbookRows.h"
#include "client/mail/CMailSender.h"
#include "client/records/ExportBuffer.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kSheet = "TimingData";
// The position in this table is the interval index used throughout: it is stored under TIME in the
// settings file, it offsets the radio button ids, and it selects the case in
// IntervalIndexToSeconds and SecondsToNextExport. Reordering the texts alone would make the labels
// disagree with the periods.
const char* const kIntervals[6] = {"30 Min", "60 Min", "2 Hour", "6 Hour", "12 Hour", "Daily"};

} // namespace

// Radio button i gets the id IDC_INTERVAL_30MIN + i, so the six ids must stay consecutive.
// Clicking one changes only m_intervalIndex; a period already under way takes the new choice only
// through OnSet.
void CLiveSortDataDlg::BuildExportControls() {
    AddControl(IDC_EXPORT_GROUP, new QGroupBox(QStringLiteral("Data Export  && Send E-mail Setup")),
               Dlu(360, 330, 352, 153));
    auto* intervals = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        auto* radio = AddControl(IDC_INTERVAL_30MIN + i, new QRadioButton(QString::fromLatin1(kIntervals[i])),
                                 Dlu(370 + 55 * i, 344, 50, 10));
        intervals->addButton(radio);
        OnCommand(IDC_INTERVAL_30MIN + i, [this, i] { m_intervalIndex = i; });
    }
    AddControl(IDC_PATH_LABEL, new QLabel(QStringLiteral("Current Path :")), Dlu(370, 362, 50, 10));
    AddControl(IDC_EXPORT_PATH, new QLineEdit, Dlu(422, 360, 220, 12));
    AddControl(IDC_NEW_PATH, new QPushButton(QStringLiteral("New Path")), Dlu(648, 359, 55, 14));
    AddControl(IDC_EXPORT_ONLY, new QCheckBox(QStringLiteral("Auto Export as  Excel ")),
               Dlu(370, 378, 150, 10));
    AddControl(IDC_EXPORT_AND_MAIL, new QCheckBox(QStringLiteral("Auto Export && send  E-mail")),
               Dlu(525, 378, 170, 10));
    AddControl(IDC_EXPORT_SET, new QPushButton(QStringLiteral("Set")), Dlu(370, 394, 60, 14));
    AddControl(IDC_EXPORT_CANCEL, new QPushButton(QStringLiteral("Cancel")), Dlu(435, 394, 60, 14));
    AddControl(IDC_EXPORT_RESULT, new QPlainTextEdit, Dlu(370, 412, 332, 65))->setReadOnly(true);
    // lower() puts the group box at the bottom of the stacking order, so that it does not cover
    // the controls laid out inside its frame.
    Item(IDC_EXPORT_GROUP)->lower();

    OnCommand(IDC_NEW_PATH, [this] { OnNewPath(); });
    OnCommand(IDC_EXPORT_ONLY, [this] { OnModeBox(IDC_EXPORT_ONLY); });
    OnCommand(IDC_EXPORT_AND_MAIL, [this] { OnModeBox(IDC_EXPORT_AND_MAIL); });
    OnCommand(IDC_EXPORT_SET, [this] { OnSet(); });
    OnCommand(IDC_EXPORT_CANCEL, [this] { OnExportCancel(); });
}

// Returns 0 for an index outside 0 to 5. OnSet and LoadExportSettings both rely on that 0 to
// recognise an unusable interval.
int CLiveSortDataDlg::IntervalIndexToSeconds(int index) {
    static const int seconds[6] = {1800, 3600, 7200, 21600, 43200, 86400};
    return index >= 0 && index < 6 ? seconds[index] : 0;
}

// Counts the seconds to the next multiple of the interval since midnight. With index 0 at 10:20:15
// it gives (30 - 20) * 60 - 15 = 585; with index 3 at 07:15:30 it gives ((6 - 1) * 60 - 15) * 60 -
// 30 = 17070, which ends at 12:00:00. Exactly on a boundary the result is a whole interval, so for
// a valid index and ordinary clock values it is at least 1, and 0 marks an invalid index.
int CLiveSortDataDlg::SecondsToNextExport(int index, int h, int m, int s) {
    switch (index) {
    case 0:
        return m < 30 ? (30 - m) * 60 - s : (60 - m) * 60 - s;
    case 1:
        return (60 - m) * 60 - s;
    case 2:
        return ((2 - h % 2) * 60 - m) * 60 - s;
    case 3:
        return ((6 - h % 6) * 60 - m) * 60 - s;
    case 4:
        return ((12 - h % 12) * 60 - m) * 60 - s;
    case 5:
        return ((24 - h) * 60 - m) * 60 - s;
    default:
        return 0;
    }
}

// Either kind of slash counts as an ending separator, so "D:/out" gains a "/" and "D:/out/" does
// not. An empty folder would give a path at the root; OnSet refuses one before it gets here.
std::string CLiveSortDataDlg::WorkbookPath(const std::string& folder, const std::string& stamp) {
    const bool ends = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    return folder + (ends ? "" : "/") + stamp + ".xlsx";
}

std::vector<std::string> CLiveSortDataDlg::ExportColumns() {
    return workbookrows::Columns(true);
}

// Must pass the same flag as ExportColumns, or the cells would no longer line up with the headers.
std::vector<std::string> CLiveSortDataDlg::ExportRow(const tagdatastruct& r) {
    return workbookrows::Row(r, r.m_deviceName, r.m_deviceType, true);
}

// Gives the date followed by hour and minute, so 14:05 ends in "-14-05". The stamp becomes a file
// name, where Windows allows no colon. Minute precision is enough to tell periods apart, since the
// shortest lasts 30 minutes.
std::string CLiveSortDataDlg::StampNow() const {
    const std::tm now = Now();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%s-%02d-%02d", plat::FormatTime("%Y-%m-%d", now).c_str(), now.tm_hour,
                  now.tm_min);
    return stamp;
}

void CLiveSortDataDlg::OnNewPath() {
    if (auto folder =
            plat::Prompts().BrowseFolder(this, " Select Excel Save Folder ", GetItemText(IDC_EXPORT_PATH)))
        SetItemText(IDC_EXPORT_PATH, *folder);
}

// Makes the two check boxes act like radio buttons: the clicked one is ticked again even if the
// click had just cleared it, and the other is cleared. Neither is ticked only when the stored mode
// was neither 0 nor 1, and OnSet then refuses to start.
void CLiveSortDataDlg::OnModeBox(int id) {
    SetChecked(id, true);
    SetChecked(id == IDC_EXPORT_ONLY ? IDC_EXPORT_AND_MAIL : IDC_EXPORT_ONLY, false);
}

// Covers the intervals, the path button and the mode boxes. "Set" is left out, so it can still be
// pressed during an export, and StartTimedExport then replaces the running one.
void CLiveSortDataDlg::EnableExportControls(bool enable) {
    for (int id = IDC_INTERVAL_30MIN; id <= IDC_INTERVAL_DAILY; ++id)
        EnableItem(id, enable);
    for (int id : {IDC_NEW_PATH, IDC_EXPORT_ONLY, IDC_EXPORT_AND_MAIL})
        EnableItem(id, enable);
}

void CLiveSortDataDlg::OnSet() {
    auto refuse = [this](const char* text) { SetStatus(IDC_EXPORT_RESULT, text); };
    const std::tm now = Now();
    if (m_intervalIndex >= 0 && m_intervalIndex <= 5) {
        m_intervalSeconds = IntervalIndexToSeconds(m_intervalIndex);
        m_waitSeconds = SecondsToNextExport(m_intervalIndex, now.tm_hour, now.tm_min, now.tm_sec);
    } else {
        m_intervalSeconds = 0;
        m_waitSeconds = 0;
    }
    if (m_intervalSeconds <= 0)
        return refuse("Timespace Setting error.");
    if (m_waitSeconds <= 0)
        return refuse("Timewait Setting error.");
    if (IsChecked(IDC_EXPORT_ONLY)) {
        m_exportMode = 0;
    } else if (IsChecked(IDC_EXPORT_AND_MAIL)) {
        m_exportMode = 1;
        // The mail mode cannot start while m_busy shows mail under way, because CheckServerFields
        // replaces the account members on success.
        if (m_busy.load())
            return refuse("E-mail is testting ,Thread running...");
        if (!CheckServerFields())
            return refuse("Server E-mail is error.");
        if (m_recipientList->rowCount() == 0)
            return refuse("Recipient E-mail is empty.");
    } else {
        return refuse("Data Export mode error.");
    }
    m_exportFolder = GetItemText(IDC_EXPORT_PATH);
    if (m_exportFolder.empty())
        return refuse("File path is empty.");
    StartTimedExport();
    // The settings are written only after every check has passed, so a refused "Set" leaves the
    // stored ones as they were. LoadExportSettings reads them back.
    plat::WritePrivateProfileString("INTERVAL", "TIME", std::to_string(m_intervalIndex), m_settingsPath);
    plat::WritePrivateProfileString("EXPORT", "PATH", GetItemText(IDC_EXPORT_PATH), m_settingsPath);
    plat::WritePrivateProfileString("EXPORT", "MODE", std::to_string(m_exportMode), m_settingsPath);
}

// Restores the stored choice and resumes the export without a click on "Set". atoi turns the
// default text "NULL" into 0, so a missing interval selects "30 Min" and a missing mode selects
// export without mail.
void CLiveSortDataDlg::LoadExportSettings() {
    m_intervalIndex =
        std::atoi(plat::GetPrivateProfileString("INTERVAL", "TIME", "NULL", m_settingsPath).c_str());
    for (int i = 0; i < 6; ++i)
        SetChecked(IDC_INTERVAL_30MIN + i, i == m_intervalIndex);
    const std::tm now = Now();
    m_intervalSeconds = IntervalIndexToSeconds(m_intervalIndex);
    m_waitSeconds = SecondsToNextExport(m_intervalIndex, now.tm_hour, now.tm_min, now.tm_sec);
    SetItemText(IDC_EXPORT_PATH, plat::GetPrivateProfileString("EXPORT", "PATH", "NULL", m_settingsPath));
    const std::string mode = plat::GetPrivateProfileString("EXPORT", "MODE", "NULL", m_settingsPath);
    const int modeNumber = std::atoi(mode.c_str());
    m_exportMode = modeNumber == 1 ? 1 : 0;
    SetChecked(IDC_EXPORT_ONLY, modeNumber == 0);
    SetChecked(IDC_EXPORT_AND_MAIL, modeNumber == 1);
    // A mode number other than 0 or 1 leaves both boxes clear, while m_exportMode has already
    // fallen back to 0.
    if (modeNumber != 0 && modeNumber != 1) {
        SetChecked(IDC_EXPORT_ONLY, false);
        SetChecked(IDC_EXPORT_AND_MAIL, false);
    }
    m_exportFolder = GetItemText(IDC_EXPORT_PATH);
    // A stored interval outside the six gives none: the export does not start.
    if (m_intervalSeconds > 0 && m_waitSeconds > 0)
        StartTimedExport();
}

// A started thread stays joinable until it is joined, even after its function has returned. After
// "Cancel" this therefore remains true until StopWorker has joined the worker.
bool CLiveSortDataDlg::ExportRunning() const {
    return m_worker.joinable() || HasTimer(kFirstBoundaryTimer) || HasTimer(kBoundaryTimer);
}

// Ends the worker and returns only once it is joined. The caller must not hold m_mutex: it is
// locked here, and the worker needs it to see the stop flag.
void CLiveSortDataDlg::StopWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_exportStop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) {
        // The worker may be waiting for the UI thread to show its status.
        std::atomic<bool> ended{false};
        // The join runs on a helper thread so that this one can keep serving messages; joining
        // directly could block both sides for good. The lambda refers to the local flag, so the
        // helper must itself be joined before the function returns.
        std::thread waiter([&] {
            m_worker.join();
            ended = true;
        });
        plat::WaitPumping([&] { return ended.load(); }, -1);
        waiter.join();
    }
}

// Runs the export in two stages: a single wait up to the next boundary, then a check every second
// for a new period. OnTimer drives both and raises m_tick, on which the worker takes the buffer,
// writes the workbook and, in mode 1, mails it.
void CLiveSortDataDlg::StartTimedExport() {
    // A second start replaces the running export: one worker and one set of timers only.
    KillTimer(kFirstBoundaryTimer);
    KillTimer(kBoundaryTimer);
    // The old worker must be joined before m_exportStop is cleared below, or it could miss the
    // stop. Assigning a new thread to m_worker while it is still joinable would also terminate the
    // program.
    StopWorker();
    m_collecting = false;
    ExportCollecting = false;
    ExportIntervalSeconds = m_intervalSeconds;
    DeleteExportBuffer(m_intervalSeconds);
    EnableExportControls(false);
    m_waitingPeriod = PeriodAt(Now());
    SetTimer(kFirstBoundaryTimer, static_cast<unsigned>(m_waitSeconds) * 1000u);
    SetStatus(IDC_EXPORT_RESULT,
              "Waiting for " + std::to_string(m_waitSeconds) + " Second after began to store the data...");
    {
        std::lock_guard lock(m_mutex);
        m_tick = false;
        m_exportStop = false;
        // The worker gets its own copies under the mutex, because the page's members can change on
        // the UI thread while a period is being exported.
        m_workerMode = m_exportMode;
        m_workerSeconds = m_intervalSeconds;
        m_workerFolder = m_exportFolder;
    }
    m_worker = std::thread([this] { ExportWorkerThread(); });
}

// Numbers the periods so that two times compare equal exactly when they share a day and a slot.
// For 1800 seconds a day spans 86400 / 1800 + 1 = 49 numbers and 10:20:00 falls in slot 37200 /
// 1800 = 20; slots run from 0 to 47, so days never overlap. The max guards the division against an
// interval of 0.
long CLiveSortDataDlg::PeriodAt(const std::tm& at) const {
    const int interval = std::max(1, m_intervalSeconds);
    return (static_cast<long>(at.tm_year) * 366 + at.tm_yday) * (86400 / interval + 1) +
           ((at.tm_hour * 60 + at.tm_min) * 60 + at.tm_sec) / interval;
}

void CLiveSortDataDlg::OnTimer(unsigned id) {
    const std::tm now = Now();
    const long period = PeriodAt(now);
    if (id == kFirstBoundaryTimer) {
        if (period == m_waitingPeriod) {
            // Fired before the clock reached the boundary (a timer may run a little early):
            // collecting now would end a period of a second at the boundary and export it.
            const int left = SecondsToNextExport(m_intervalIndex, now.tm_hour, now.tm_min, now.tm_sec);
            SetTimer(kFirstBoundaryTimer, static_cast<unsigned>(std::max(1, left)) * 1000u);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_startStamp = StampNow();
        }
        SetStatus(IDC_EXPORT_RESULT, m_exportMode == 0 ? "Data is being stored as excel..."
                                                       : "Data is being stored and send e-mail...");
        m_collecting = true;
        ExportCollecting = true;
        // Takes the period just begun as already seen; otherwise the first check a second later
        // would export at once.
        m_lastPeriod = period;
        SetTimer(kBoundaryTimer, 1000);
        KillTimer(kFirstBoundaryTimer);
    } else if (id == kBoundaryTimer) {
        // A boundary is crossing into a new period, so a second the timer missed is not lost.
        if (period != m_lastPeriod) {
            m_lastPeriod = period;
            {
                std::lock_guard lock(m_mutex);
                // This is a flag and not a count: boundaries passed while the worker is still busy
                // with an export merge into a single further one.
                m_tick = true;
            }
            m_wake.notify_all();
        }
    }
}

// Before the first boundary only the waiting timer has to go; afterwards the gathered records are
// dropped as well. The worker is told to stop but not joined here, so the UI thread does not wait
// for a running export; StopWorker joins it at the next start.
void CLiveSortDataDlg::OnExportCancel() {
    EnableExportControls(true);
    if (m_collecting) {
        m_collecting = false;
        ExportCollecting = false;
        KillTimer(kBoundaryTimer);
        DeleteExportBuffer(m_intervalSeconds);
        SetStatus(IDC_EXPORT_RESULT, "Stop save the data .");
    } else {
        KillTimer(kFirstBoundaryTimer);
        SetStatus(IDC_EXPORT_RESULT, "Cancel a pending request.");
    }
    // Only the export worker ends; the page's alarm e-mail thread goes on.
    {
        std::lock_guard lock(m_mutex);
        m_exportStop = true;
    }
    m_wake.notify_all();
}

// Holds m_mutex except while exporting, since ExportPeriod locks it itself. The tick is tested
// before the stop, so a boundary already signalled is still handled. The wait checks both flags
// first, which keeps a notification sent during an export from being lost; a timeout merely starts
// another round.
void CLiveSortDataDlg::ExportWorkerThread() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_tick) {
            m_tick = false;
            const int mode = m_workerMode;
            if (mode != 0 && mode != 1)
                return;
            lock.unlock();
            ExportPeriod(mode);
            ++m_exportsDone;
            lock.lock();
        }
        if (m_exportStop)
            return;
        m_wake.wait_for(lock, std::chrono::milliseconds(m_pauseMs),
                        [this] { return m_exportStop || m_tick; });
    }
}

// Runs on the worker thread. The workbook is named after the start of its period: records gathered
// from 10:00 to 10:30 go into a file ending in "-10-00.xlsx", and the next period starts at
// "-10-30".
void CLiveSortDataDlg::ExportPeriod(int mode) {
    std::string startStamp, folder;
    int seconds = 0;
    {
        std::lock_guard lock(m_mutex);
        startStamp = m_startStamp;
        folder = m_workerFolder;
        seconds = m_workerSeconds;
    }
    const std::vector<tagdatastruct> records = TakeExportBuffer(seconds);
    // Stamped right after the records are taken, before the slower writing and mailing, so the
    // next period's start matches the point where this one's records end.
    const std::string endStamp = StampNow();
    const std::string path = WorkbookPath(folder, startStamp);
    bool written = false;
    {
        CWorksheetFile file(path, kSheet, true);
        file.SetDeferredCommit(true);
        file.AddHeaders(ExportColumns());
        for (const tagdatastruct& record : records)
            file.AddRow(ExportRow(record));
        written = file.Commit();
    }
    const std::tm now = Now();
    const std::string when = plat::FormatTime("%Y-%m-%d", now) + " " + plat::FormatTime("%X", now) + ".";
    if (!written) {
        // The records stay taken for the next period, whose workbook keeps this start.
        StatusFromWorker(IDC_EXPORT_RESULT, std::string(mode == 0 ? "Automatically exported failed.Time:"
                                                                  : "Automatically exported failed. Time:") +
                                                when);
        return;
    }
    // Called only once the workbook is written; confirming earlier would give up the records that
    // a failed write still needs.
    ConfirmExportBuffer(seconds);
    if (mode == 0) {
        StatusFromWorker(IDC_EXPORT_RESULT, "Automatically exported successfully.Time:" + when);
    } else {
        StatusFromWorker(IDC_EXPORT_RESULT,
                         "Automatically exported successfully start sending e-mail. Time:" + when);
        SendReport(path, endStamp);
    }
    // The start moves on only after SendReport, which reads m_startStamp as the subject of the
    // mail. The lock is taken this late because SendReport locks the same mutex.
    std::lock_guard lock(m_mutex);
    m_startStamp = endStamp;
}

// Copies everything it needs under the mutex and then sends without it, so a slow mail server does
// not block the UI thread on the lock. The recipients are the addresses of whichever list the page
// shows at that moment.
void CLiveSortDataDlg::SendReport(const std::string& workbook, const std::string& endStamp) {
    Account account;
    std::vector<std::string> recipients;
    std::string subject;
    int seconds = 0;
    ReportTexts texts;
    {
        std::lock_guard lock(m_mutex);
        account = m_account;
        recipients = m_shownAddresses;
        subject = m_startStamp;
        seconds = m_workerSeconds;
        texts = {"Corvane", subject,
                 "Time interval is " + std::to_string(seconds) + " second, End time " + endStamp + ".",
                 workbook};
        m_reportTexts = texts;
    }
    // A password this user's key cannot open is never sent: the report is not mailed (its workbook
    // stays in the folder) and the page says why.
    if (plat::IsUnopenedSecret(account.password)) {
        StatusFromWorker(IDC_EXPORT_RESULT, kUnopenedMailPassword);
        return;
    }
    // Stays set for the whole sending, and OnSet refuses the mail mode meanwhile. It must be
    // cleared on every way out after this point.
    m_busy = true;
    m_reportSender->SetAccount(account.senderAddress, account.server, account.port, account.password,
                               account.method);
    for (const std::string& address : recipients)
        m_reportSender->AddRecipient(address);
    m_reportSender->SetAttachments(texts.attachments);
    m_reportSender->SetSenderName(texts.senderName);
    m_reportSender->SetBody(texts.body);
    m_reportSender->SetSubject(texts.subject);
    m_reportSender->SendToRecipientList();
    const std::string result = m_reportSender->GetResultText();
    // Success is recognised by the sender's exact text, so changing that text in CMailSender would
    // make good mails be reported here. On success the box keeps the earlier export message.
    if (result != "E-mail send successful.")
        StatusFromWorker(IDC_EXPORT_RESULT, result);
    m_busy = false;
}
