/*
 * Holds the eight tabbed pages of the setup step and decides when the logger is asked for their
 * values. Selecting a tab queries it once per visit, with m_queried as the record; Check clears a
 * tab's mark to ask again. Queries are batches and must not overlap, so one that meets a running
 * batch is kept in m_pendingQuery and retried by the IDT_FIRST_QUERY timer. Entering the step uses
 * the same timer for its first query, and leaving it cancels the wait, resets the marks and
 * empties the pages.
 */
#include "setup/fenwit/CKelvaroSetup.h"

#include "platform/ui/Prompt.h"
#include "setup/common/CDataLog.h"
#include "setup/common/CDeviceSensor.h"
#include "setup/common/CListCtrl.h"
#include "setup/common/CMyTableCtrlS.h"
#include "setup/common/CSetupCodes.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"
#include "setup/fenwit/pages/CDeviceAnalog.h"
#include "setup/fenwit/pages/CDeviceBatchSetup.h"
#include "setup/fenwit/pages/CDeviceDataRecord.h"
#include "setup/fenwit/pages/CDeviceOutRelay.h"
#include "setup/fenwit/pages/CDevicePulse.h"
#include "setup/fenwit/pages/CDeviceSetup.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

CKelvaroSetup::CKelvaroSetup(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow) {
    // Stored as a callable, so the key state is read at the moment Init is clicked, not when the
    // page is built.
    ctrlKeyDown = [] { return (QApplication::keyboardModifiers() & Qt::ControlModifier) != 0; };
    AddControl(IDC_PAGES_TITLE, new QLabel(QStringLiteral(">     Fenwit Setup Tool")), Dlu(10, 6, 200, 12));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(Dlu(10, 19, 545, 2));
    AddControl(IDC_PAGES_VERSION, new QLabel(QStringLiteral("Version 1.0.2")), Dlu(490, 6, 70, 12));
    (new QGroupBox(QStringLiteral("Read Parameters"), this))->setGeometry(Dlu(10, 22, 545, 26));
    const std::pair<int, const char*> buttons[] = {{IDC_PAGES_CHECK, "Check"}, {IDC_PAGES_CLEAR, "Clear"},
                                                   {IDC_PAGES_VER, "Ver"},     {IDC_PAGES_STATUS, "Status"},
                                                   {IDC_PAGES_BATCH, "Batch"}, {IDC_PAGES_INIT, "Init"}};
    // Buttons are 50 units wide and 58 apart, leaving gaps of 8. The sixth starts at 20 + 5 * 58 =
    // 310 and ends at 360, well inside the group box.
    int x = 20;
    for (const auto& [id, caption] : buttons) {
        AddControl(id, new QPushButton(QString::fromLatin1(caption)), Dlu(x, 31, 50, 13));
        x += 58;
    }
    m_tabs = AddControl(IDC_PAGES_TAB, new CMyTableCtrlS, Dlu(10, 52, 545, 222));
    // A click on a tab while a batch runs is swallowed: neither the tab nor the page changes.
    m_tabs->clickAllowed = [] { return !g_Batch.Running(); };
    m_tabs->onSelChange = [this] { OnTcnSelchangeTab(); };
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")));
    AddControl(plat::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    ShowItem(plat::IDOK, false);
    ShowItem(plat::IDCANCEL, false);

    // CDevicePulse is given m_setup below, so the setup page has to be created before it.
    m_setup = new CDeviceSetup(mainWindow);
    m_sensor = new CDeviceSensor(4);
    // The device is looked up on each call, so the sensor page follows a device chosen after this
    // constructor ran.
    m_sensor->deviceIdSource = [] { return g_CurrentDevice.deviceId; };
    m_sensor->sendCommand = [this](int id, const std::string& text) {
        QueueBatch(m_main, m_sensor, BATCH_SINGLE, "", {{id, text}});
    };
    m_log = new CDataLog;
    m_analog = new CDeviceAnalog(mainWindow);
    m_pulse = new CDevicePulse(m_setup);
    m_relay = new CDeviceOutRelay(mainWindow);
    m_batch = new CDeviceBatchSetup(mainWindow);
    m_record = new CDeviceDataRecord(mainWindow);
    // The position in m_pages is the tab number and must match the captions in OnInitDialog and
    // the TAB_ constants. The sensor page, at index 4, gets the caption "T_V2".
    m_pages = {m_setup, m_analog, m_pulse, m_relay, m_sensor, m_batch, m_record, m_log};

    OnCommand(IDC_PAGES_CHECK, [this] { OnBnClickedCheck(); });
    OnCommand(IDC_PAGES_CLEAR, [this] { OnBnClickedClear(); });
    OnCommand(IDC_PAGES_STATUS, [this] { OnBnClickedStatus(); });
    OnCommand(IDC_PAGES_VER, [this] { OnBnClickedVer(); });
    OnCommand(IDC_PAGES_BATCH, [this] { OnBnClickedBatch(); });
    OnCommand(IDC_PAGES_INIT, [this] { OnBnClickedInit(); });
}

bool CKelvaroSetup::OnInitDialog() {
    static const char* const captions[TabCount] = {"Device Setup",  "Analog Channel", "Digital Channel",
                                                   "Relay Control", "T_V2",           "Batch Setup",
                                                   "Data Record",   "Command Log"};
    // A repeated call finds the tabs in place and leaves them alone, so no page is created or
    // added twice.
    if (m_tabs->TabCount() > 0)
        return true;
    for (int tab = 0; tab < TabCount; ++tab) {
        // The cast is not checked at run time: every entry of m_pages must really be a
        // plat::Dialog.
        auto* page = static_cast<plat::Dialog*>(m_pages[static_cast<std::size_t>(tab)]);
        page->Create(m_tabs);
        m_tabs->AddPage(captions[tab], page);
    }
    return true;
}

void CKelvaroSetup::resizeEvent(QResizeEvent* event) {
    CSetupPage::resizeEvent(event);
    // The tabs take the rest of the step below the button row.
    const QRect top = Dlu(10, 52, 545, 10);
    m_tabs->setGeometry(top.left(), top.top(), width() - 2 * top.left(), height() - top.top() - 4);
    // Hidden pages are laid out too, so they fit when they are shown later. The loop counts the
    // pages actually added, because a resize can come before OnInitDialog has added them.
    for (int tab = 0; tab < static_cast<int>(m_tabs->Pages().size()); ++tab)
        m_tabs->LayoutPage(tab);
}

void CKelvaroSetup::OnShowWindow(bool show) {
    if (show) {
        m_pulse->FillInputModeLists(); // the digital lists follow the profile
        m_pendingQuery = TAB_SETUP;
        // The query is sent from OnTimer, which also waits for a batch still running from
        // elsewhere.
        SetTimer(IDT_FIRST_QUERY, 100);
        return;
    }
    // Timer and pending tab go together, so a waiting query is not sent after the step has been
    // left. Resetting the marks makes the next visit read the logger afresh.
    KillTimer(IDT_FIRST_QUERY);
    m_pendingQuery = -1;
    m_queried.fill(0);
    for (int tab = 0; tab < TabCount; ++tab)
        ClearPage(tab);
    ShowTab(TAB_SETUP);
}

void CKelvaroSetup::OnTimer(unsigned id) {
    if (id != IDT_FIRST_QUERY || g_Batch.Running())
        return; // the timer keeps ticking until no batch runs
    KillTimer(IDT_FIRST_QUERY);
    const int tab = m_pendingQuery;
    // Reset before the call, because QueryCurrentPage may store a new pending tab, which a later
    // reset would lose.
    m_pendingQuery = -1;
    if (tab >= 0)
        QueryCurrentPage(tab);
}

void CKelvaroSetup::OnTcnSelchangeTab() {
    // A selection of -1 needs no test here; QueryCurrentPage rejects it.
    QueryCurrentPage(m_tabs->GetCurSel());
}

void CKelvaroSetup::QueryCurrentPage(int tab) {
    // A tab already asked returns here, so moving back and forth between tabs sends nothing more.
    if (tab < 0 || tab >= TabCount || m_queried[static_cast<std::size_t>(tab)])
        return;
    const std::string& enquiry = CSetupCodes::EnquiryCode();
    int batchId = 0;
    const char* title = "";
    std::vector<BatchCommand> commands;
    switch (tab) {
    case TAB_SETUP:
        batchId = BATCH_QUERY_SETUP, title = "Dlg1 Query";
        commands = {{CMD_GROUP1, enquiry + "#CHEACK1#"}, {CMD_GROUP2, enquiry + "#CHEACK2#"}};
        break;
    case TAB_ANALOG:
        batchId = BATCH_QUERY_ANALOG, title = "Dlg2 Query";
        commands = {{CMD_GROUP3, enquiry + "#CHEACK3#"}, {CMD_GROUP4, enquiry + "#CHEACK4#"}};
        break;
    case TAB_DIGITAL:
        batchId = BATCH_QUERY_DIGITAL, title = "Dlg3 Query";
        // Group 4 belongs to the analog query as well, so visiting both tabs requests it twice,
        // each time under its own batch id.
        commands = {{CMD_GROUP4, enquiry + "#CHEACK4#"}};
        break;
    case TAB_RELAY:
        batchId = BATCH_QUERY_RELAY, title = "Dlg4 Query";
        commands = {{CMD_GROUP5, enquiry + "#CHEACK5#"}, {CMD_STATUS, enquiry + "#STATUS#"}};
        break;
    default:
        // Returning before the running test keeps these tabs from replacing a query that is
        // already waiting.
        m_queried[static_cast<std::size_t>(tab)] = 1;
        return; // these tabs send nothing
    }
    if (g_Batch.Running()) {
        // A selection by keyboard during a batch: the query waits for the batch to end instead
        // of overwriting it.
        m_pendingQuery = tab;
        // One tab is remembered, the latest. Moving by keyboard from Analog to Digital during a
        // batch leaves Digital pending; Analog stays unmarked and is queried when it is next
        // selected.
        SetTimer(IDT_FIRST_QUERY, 100);
        return;
    }
    // The mark means asked, not answered: it is set whatever QueueBatch returns, and Check is the
    // way to repeat a query during the visit.
    m_queried[static_cast<std::size_t>(tab)] = 1;
    QueueBatch(m_main, this, batchId, title, commands, true);
}

void CKelvaroSetup::ClearPage(int tab) {
    // Clearing leaves m_queried alone, so the Clear button empties a page without causing a new
    // query when the tab is selected again. A tab number out of range does nothing.
    switch (tab) {
    case TAB_SETUP:
        m_setup->ClearPage();
        break;
    case TAB_ANALOG:
        m_analog->ClearPage();
        break;
    case TAB_DIGITAL:
        m_pulse->ClearPage();
        break;
    case TAB_RELAY:
        m_relay->ResetRelayList();
        break;
    case TAB_SENSOR:
        m_sensor->ClearPage();
        break;
    case TAB_BATCH:
        m_batch->List()->DeleteAllItems();
        break;
    case TAB_RECORD:
        m_record->ClearPage();
        break;
    case TAB_LOG:
        m_log->ClearLogs();
        break;
    default:
        break;
    }
}

void CKelvaroSetup::ShowTab(int tab) {
    if (tab < 0 || tab >= static_cast<int>(m_tabs->Pages().size()))
        return;
    // The visible page and the selected tab are separate states of the control, and both have to
    // be set. The shown index is tested before use, as there may be no page to hide.
    const int shown = m_tabs->ShownPage();
    if (shown != tab) {
        if (shown >= 0 && shown < static_cast<int>(m_tabs->Pages().size()))
            m_tabs->Pages()[static_cast<std::size_t>(shown)]->hide();
        m_tabs->Pages()[static_cast<std::size_t>(tab)]->show();
        m_tabs->SetShownPage(tab);
    }
    // Done even when the page was already visible, so that the selected tab agrees with it.
    m_tabs->SetCurSel(tab);
}

void CKelvaroSetup::OnBnClickedCheck() {
    if (g_Batch.Running()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    const int tab = m_tabs->GetCurSel();
    if (tab < 0 || tab >= TabCount)
        return;
    // Without this reset QueryCurrentPage would return at once for a tab already asked. On tabs
    // that send nothing, such as the command log, Check therefore just empties the page.
    m_queried[static_cast<std::size_t>(tab)] = 0;
    ClearPage(tab);
    QueryCurrentPage(tab);
}

void CKelvaroSetup::OnBnClickedClear() {
    ClearPage(m_tabs->GetCurSel());
}

void CKelvaroSetup::OnBnClickedStatus() {
    // The tab changes only when the batch was accepted; after a refusal the user stays on the
    // current page.
    if (QueueBatch(m_main, this, BATCH_STATUS, "Status Query",
                   {{CMD_STATUS, CSetupCodes::EnquiryCode() + "#STATUS#"}}, true))
        ShowTab(TAB_RECORD);
}

void CKelvaroSetup::OnBnClickedVer() {
    if (QueueBatch(m_main, this, BATCH_VERSION, "Version Query",
                   {{CMD_VERSION, CSetupCodes::EnquiryCode() + "#VAR#"}}, true))
        ShowTab(TAB_SETUP);
}

void CKelvaroSetup::OnBnClickedBatch() {
    ShowTab(TAB_BATCH);
}

void CKelvaroSetup::OnBnClickedInit() {
    // An unset callable counts as Ctrl not pressed, so Init is refused rather than calling an
    // empty function.
    if (!ctrlKeyDown || !ctrlKeyDown()) {
        plat::MessageBox(this, "Press <Ctrl> Key + Init");
        return;
    }
    if (g_Batch.Running()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    // The reset stands first and the defaults are appended behind it, so that they are sent after
    // the reset and not before it.
    std::vector<BatchCommand> commands = {{CMD_RESET, CSetupCodes::SetupCode() + "#RESET#"}};
    QueueProfileDefaults(commands);
    QueueBatch(m_main, this, BATCH_INIT, "Init", commands, true);
}

void CKelvaroSetup::QueueProfileDefaults(std::vector<BatchCommand>& batch) {
    // Adds to the end and keeps what the caller has already put in the batch, on which the order
    // in OnBnClickedInit relies.
    for (const BatchCommand& command : ProfileChannelCommands(g_CurrentProfile))
        batch.push_back(command);
    // For n = 3 this adds id 13003 with the setup code followed by "#DI03:0,0000#". The fixed 0
    // before the number gives two digits only while n stays below 10.
    for (int n = 1; n <= 4; ++n)
        batch.push_back({13000 + n, CSetupCodes::SetupCode() + "#DI0" + std::to_string(n) + ":0,0000#"});
}
