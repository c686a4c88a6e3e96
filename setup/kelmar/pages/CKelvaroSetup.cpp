/*
 * Builds the row of logger pages, sends the enquiry text for the chosen tab, and hands each reply
 * that comes back as WM_PAGE_REPLY to the page that parses it. Tab positions depend on the model,
 * so the tab count decides which enquiry, page or index applies. QueryCurrentPage records the tab
 * in m_currentTab before it sends, and OnPageReply reads that field where one command serves
 * several tabs. The main window drives the same methods through the hooks set in RegisterHooks.
 * OnShowWindow has to fill the row before any tab can be enquired, cleared or shown.
 */
#include "setup/kelmar/pages/CKelvaroSetup.h"

#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CDataLog.h"
#include "setup/common/CDeviceSensor.h"
#include "setup/common/CMyTableCtrlS.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/SetupMessages.h"
#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/KelmarGlobals.h"
#include "setup/kelmar/KelmarPageHooks.h"
#include "setup/kelmar/pages/CDeviceADAlarm.h"
#include "setup/kelmar/pages/CDeviceAnalog.h"
#include "setup/kelmar/pages/CDeviceAnalogIN.h"
#include "setup/kelmar/pages/CDeviceBatchSetup.h"
#include "setup/kelmar/pages/CDeviceDataRecord.h"
#include "setup/kelmar/pages/CDeviceINAlarm.h"
#include "setup/kelmar/pages/CDeviceModbusMeter.h"
#include "setup/kelmar/pages/CDeviceOutRelay.h"
#include "setup/kelmar/pages/CDevicePhone.h"
#include "setup/kelmar/pages/CDevicePulse.h"
#include "setup/kelmar/pages/CDeviceSetup.h"

#include <QApplication>
#include <QGroupBox>

#include <algorithm>

// Enquiry text with the tab number appended, so the shared "#CHEACK3#" enquiry ends in
// "#CHEACK3#1" for the analog tab and "#CHEACK3#3" for the pulse tab. Without the number, visiting
// one of them would mark the other as already enquired.
std::string g_EnquiryCacheKey;

// Builds all pages at once, but puts none in the tab row; OnShowWindow does that. The Ctrl test is
// a replaceable function that by default asks Qt for the live keyboard state.
CKelvaroSetup::CKelvaroSetup(plat::Window* mainWindow, QWidget* parent)
    : CDevicePage(mainWindow, parent),
      ctrlDown([] { return (QApplication::keyboardModifiers() & Qt::ControlModifier) != 0; }) {
    auto* group = new QGroupBox(QStringLiteral("Read Parameters"), this);
    group->setGeometry(4, 0, 620, 50);
    const std::pair<int, const char*> buttons[] = {{IDC_PAGES_CHECK, "Check"}, {IDC_PAGES_CLEAR, "Clear"},
                                                   {IDC_PAGES_VER, "Ver"},     {IDC_PAGES_STATUS, "Status"},
                                                   {IDC_PAGES_BATCH, "Batch"}, {IDC_PAGES_INIT, "Init"}};
    int x = 14;
    for (const auto& [id, text] : buttons) {
        AddControl(id, new plat::ImageButton(QString::fromLatin1(text)), QRect(x, 18, 90, 26));
        x += 100;
    }
    m_tab = AddControl(IDC_PAGES_TAB, new CMyTableCtrlS, QRect(4, 54, 900, 420));
    // The 0 means not forced: choosing a tab again sends nothing if its enquiry is already in the
    // cache.
    m_tab->onSelChange = [this] { QueryCurrentPage(0); };

    m_general = new CDeviceSetup(mainWindow, m_tab);
    m_analog = new CDeviceAnalog(mainWindow, m_tab);
    m_sensor = new CDeviceSensor(8, m_tab);
    // This page is not given the main window, so its commands go out through the SendCommand of
    // the container.
    m_sensor->sendCommand = [this](int id, const std::string& text) { SendCommand(id, text); };
    m_analogIn = new CDeviceAnalogIN(mainWindow, m_tab);
    m_pulse = new CDevicePulse(mainWindow, m_tab);
    m_relay = new CDeviceOutRelay(mainWindow, m_tab);
    m_modbus = new CDeviceModbusMeter(mainWindow, m_tab);
    m_record = new CDeviceDataRecord(mainWindow, m_tab);
    m_batch = new CDeviceBatchSetup(mainWindow, m_tab);
    m_dataLog = new CDataLog(m_tab);
    // Held pages: no window of their own in this tool, no tab leads to them.
    for (QWidget* held :
         std::initializer_list<QWidget*>{m_adAlarm = new CDeviceADAlarm(mainWindow, this),
         m_inAlarm = new CDeviceINAlarm(mainWindow, this), m_phone = new CDevicePhone(mainWindow, this)})
        held->hide();

    OnCommand(IDC_PAGES_CHECK, [this] { OnBnClickedCheck(); });
    OnCommand(IDC_PAGES_CLEAR, [this] { OnBnClickedClear(); });
    OnCommand(IDC_PAGES_VER, [this] { OnBnClickedVer(); });
    OnCommand(IDC_PAGES_STATUS, [this] { OnBnClickedStatus(); });
    OnCommand(IDC_PAGES_BATCH, [this] { OnBnClickedBatch(); });
    OnCommand(IDC_PAGES_INIT, [this] { OnBnClickedInit(); });
    OnMessage(WM_PAGE_REPLY, [this](plat::WPARAM id, plat::LPARAM text) {
        // A copy: the sender's text lives only during the call.
        const std::string reply = MessageText(text);
        return OnPageReply(static_cast<int>(id), reply);
    });
}

bool CKelvaroSetup::OnInitDialog() {
    // Creates the pages that can stand in the tab row and hides them, so that they do not lie over
    // one another before a tab is chosen. The three held pages are left out here.
    for (plat::Dialog* page :
         std::initializer_list<plat::Dialog*>{m_general, m_analog, m_analogIn, m_pulse, m_relay, m_modbus,
                                              m_sensor, m_record, m_batch, m_dataLog}) {
        page->Create(m_tab);
        page->hide();
    }
    return true;
}

// The hooks keep a bare pointer to this object and to the record page, so they must not be called
// once this page is destroyed.
void CKelvaroSetup::RegisterHooks(KelmarPageHooks& hooks) {
    hooks.pageContainer = this;
    hooks.currentTab = [this] { return m_tab->GetCurSel(); };
    hooks.setDeviceId = [this](const std::string& id) { SetDeviceId(id); };
    hooks.setModelName = [this](const std::string& model) { SetModelName(model); };
    hooks.clearDevicePages = [this] { ClearAllPages(); };
    hooks.enquireCurrentPage = [this] { QueryCurrentPage(1); };
    hooks.clearCurrentDevicePage = [this] { ClearPage(); };
    hooks.clearBatchList = [this] { ClearTabPage(BatchTab()); };
    hooks.clearRecordPage = [this] { ClearTabPage(DataRecordTab()); };
    hooks.showFirstTab = [this] { ShowTab(0); };
    hooks.recordPage = m_record;
    hooks.onBatchReply = [this](const std::string& reply) { m_batch->OnBatchReply(reply); };
    hooks.onNoAnswer = [this](int id) {
        m_record->OnNoAnswer(id);
        m_batch->OnNoAnswer(id);
    };
    // The batch run is known by one command id; a stop of any other id belongs to the record page.
    hooks.onStopped = [this](int id) {
        if (id == CMD_BATCH)
            m_batch->OnStopped();
        else
            m_record->OnStopped(id);
    };
    // A running batch takes precedence; otherwise the answer is whatever the record page reports.
    hooks.runningCommand = [this] { return m_batch->Running() ? CMD_BATCH : m_record->RunningCommand(); };
    hooks.onLinkLost = [this] {
        m_record->OnLinkLost();
        m_batch->OnLinkLost();
    };
}

// Passes the name on before the lists and rows that go by model are refilled. The tab row itself
// is not rebuilt here: a change to or from "Kelmar-B" alters the tabs only at the next
// OnShowWindow.
void CKelvaroSetup::SetModelName(const std::string& model) {
    m_modelName = model;
    m_analog->SetModelName(model);
    m_sensor->SetModelName(model);
    m_pulse->SetModelName(model);
    m_pulse->FillInputModeLists();
    m_relay->SetModelName(model);
    m_inAlarm->SetModelName(model);
    m_inAlarm->ShowRowsByModel();
    m_phone->SetModelName(model);
    m_phone->ResetPhoneLists();
}

// The batch page is not told here; it receives the ID in PrepareBatchPage, each time it is opened.
void CKelvaroSetup::SetDeviceId(const std::string& id) {
    m_deviceId = id;
    m_sensor->SetDeviceId(id);
    m_record->SetDeviceId(id);
}

// Counts the tabs actually in the row instead of asking the model name, so that DataRecordTab and
// BatchTab match what is on screen even when the model has changed since the row was built.
bool CKelvaroSetup::TenTabs() const {
    return m_tab->GetItemCount() == 10;
}

// Order matters: TabEnquiry and OnPageReply use fixed numbers for the first six tabs. T_V2 goes in
// at index 6 and moves Data Record from 6 to 7 and Batch Setup from 7 to 8.
std::vector<CKelvaroSetup::Tab> CKelvaroSetup::Layout() const {
    std::vector<Tab> tabs = {{"Device Setup ", m_general}, {"Analog Channel", m_analog},
                             {"Sensor Input", m_analogIn}, {"Digital/Pulse Channel", m_pulse},
                             {"Relay Control", m_relay},   {"Modbus Meter", m_modbus}};
    // Only the B model has the temperature sensors.
    if (m_modelName == "Kelmar-B")
        tabs.push_back({"T_V2", m_sensor});
    tabs.push_back({"Data Record ", m_record});
    tabs.push_back({"Batch Setup ", m_batch});
    tabs.push_back({"Command Log ", m_dataLog});
    return tabs;
}

void CKelvaroSetup::showEvent(QShowEvent* event) {
    CDevicePage::showEvent(event);
    OnShowWindow();
}

// The margins are 4 at the left, right and bottom and 54 at the top: a page of 908 by 478 gives
// tabs of 900 by 420. The lower bound of 0 keeps a very small page from producing negative sizes.
void CKelvaroSetup::resizeEvent(QResizeEvent* event) {
    CDevicePage::resizeEvent(event);
    // The tabs take the page below the button row; their pages follow.
    m_tab->setGeometry(4, 54, std::max(0, width() - 8), std::max(0, height() - 58));
    for (int i = 0; i < static_cast<int>(m_tab->Pages().size()); ++i)
        m_tab->LayoutPage(i);
}

// Rebuilds the row at every show, which is when a new model name takes effect. The sensor page is
// hidden explicitly because it may have been visible under the former model and have no tab in the
// new layout.
void CKelvaroSetup::OnShowWindow() {
    m_tab->ResetPages();
    m_sensor->hide();
    for (const Tab& tab : Layout())
        m_tab->AddPage(tab.caption, tab.page);
}

// Leaves id and text untouched when it returns false, which also happens while the row is not yet
// filled with nine or ten tabs.
bool CKelvaroSetup::TabEnquiry(int tab, int& id, std::string& text) const {
    const int count = m_tab->GetItemCount();
    if (count != 9 && count != 10)
        return false;
    static const std::pair<int, const char*> table[] = {{CMD_GROUP1, "#CHEACK1#"}, {CMD_GROUP3, "#CHEACK3#"},
                                                        {CMD_GROUP4, "#CHEACK4#"}, {CMD_GROUP3, "#CHEACK3#"},
                                                        {CMD_GROUP5, "#CHEACK5#"}, {CMD_GROUP6, "#CHEACK6#"},
                                                        {CMD_GROUP0, "#CHEACK0#"}};
    // Row 6 of the table is for T_V2 only. With ten tabs index 6 sends "#CHEACK0#"; with nine,
    // index 6 is Data Record, so the limit is 5 and no enquiry results.
    const int last = count == 10 ? 6 : 5;
    if (tab < 0 || tab > last)
        return false;
    id = table[tab].first;
    text = CSetupCodes::EnquiryCode() + table[tab].second;
    return true;
}

// Enquires the selected tab, at most once per cache entry unless force is 1. The batch tab has no
// enquiry and is given the connected logger instead.
void CKelvaroSetup::QueryCurrentPage(int force) {
    const int tab = m_tab->GetCurSel();
    // Set before any early return, so replies are routed by the tab the user is on even when
    // nothing is sent for it.
    m_currentTab = tab;
    const int count = m_tab->GetItemCount();
    if ((count == 9 || count == 10) && tab == BatchTab()) {
        PrepareBatchPage();
        return;
    }
    int id = 0;
    std::string text;
    if ((count == 10 && tab == 0) || !TabEnquiry(tab, id, text))
        return;
    g_CurrentCommandId = id;
    g_EnquiryCacheKey = text + std::to_string(tab);
    // An empty model name gives the nine-tab layout. In that state the first tab is enquired on
    // each visit, past the cache.
    const bool unknownModelFirstTab = count == 9 && tab == 0 && m_modelName.empty();
    // A forced enquiry neither consults the cache nor adds to it, so the next ordinary visit to
    // the tab may send once more.
    if (force != 1 && !unknownModelFirstTab) {
        if (g_EnquiryCache.count(g_EnquiryCacheKey))
            return;
        g_EnquiryCache[g_EnquiryCacheKey] = text;
    }
    g_ChainedCommandCount = 0;
    SendCommand(id, text);
}

// Finds the page by pointer and not by index, so the shift caused by T_V2 needs no separate cases.
// The index is checked against both the layout and the real row, because the two can differ in
// length after a model change.
void CKelvaroSetup::ClearTabPage(int tab) {
    const std::vector<Tab> layout = Layout();
    if (tab < 0 || tab >= static_cast<int>(layout.size()) || tab >= m_tab->GetItemCount())
        return;
    QWidget* page = layout[static_cast<std::size_t>(tab)].page;
    if (page == m_general)
        m_general->ClearPage();
    else if (page == m_analog)
        m_analog->ClearPage();
    else if (page == m_analogIn)
        m_analogIn->ClearPage();
    else if (page == m_pulse)
        m_pulse->ClearPage();
    else if (page == m_relay)
        m_relay->ResetRelayList();
    else if (page == m_modbus)
        m_modbus->ClearPage();
    else if (page == m_sensor)
        m_sensor->ClearPage();
    else if (page == m_record)
        m_record->ClearPage();
    else if (page == m_batch)
        m_batch->DeleteRows();
    else if (page == m_dataLog)
        m_dataLog->ClearLogs();
}

void CKelvaroSetup::ClearPage() {
    m_currentTab = m_tab->GetCurSel();
    // Index 6 is Data Record with nine tabs and T_V2 with ten. The tabs beyond it are left as they
    // are.
    if (m_currentTab >= 0 && m_currentTab <= 6)
        ClearTabPage(m_currentTab);
}

void CKelvaroSetup::ClearAllPages() {
    m_general->ClearPage();
    m_analog->ClearPage();
    m_analogIn->ClearPage();
    m_pulse->ClearPage();
    m_relay->ResetRelayList();
    m_modbus->ClearPage();
    if (m_tab->GetItemCount() == 9)
        m_sensor->ClearPage();
    m_record->ClearPage();
    m_batch->DeleteRows();
}

void CKelvaroSetup::ShowTab(int index) {
    const auto& pages = m_tab->Pages();
    if (index < 0 || index >= static_cast<int>(pages.size()) || m_tab->ShownPage() == index)
        return;
    // Read before SetShownPage replaces it; otherwise the old page could not be found and would
    // stay visible beneath the new one.
    const int shown = m_tab->ShownPage();
    if (shown >= 0 && shown < static_cast<int>(pages.size()) && pages[static_cast<std::size_t>(shown)])
        pages[static_cast<std::size_t>(shown)]->hide();
    if (pages[static_cast<std::size_t>(index)])
        pages[static_cast<std::size_t>(index)]->show();
    m_tab->SetShownPage(index);
    m_tab->SetCurSel(index);
}

// Empties the tab and asks again regardless of the cache, so it can be repeated. Unlike
// QueryCurrentPage it also enquires tab 0 when there are ten tabs. On a tab without an enquiry it
// only clears.
void CKelvaroSetup::OnBnClickedCheck() {
    OnBnClickedClear();
    const int tab = m_tab->GetCurSel();
    int id = 0;
    std::string text;
    if (!TabEnquiry(tab, id, text))
        return;
    g_EnquiryCacheKey = text + std::to_string(tab);
    g_ChainedCommandCount = 0;
    SendCommand(id, text);
}

void CKelvaroSetup::OnBnClickedClear() {
    ClearTabPage(m_tab->GetCurSel());
}

void CKelvaroSetup::OnBnClickedVer() {
    SendCommand(CMD_VERSION, CSetupCodes::EnquiryCode() + "#VAR#");
    // The version reply is displayed by the general page, which is tab 0.
    ShowTab(0);
}

void CKelvaroSetup::OnBnClickedStatus() {
    SendCommand(CMD_STATUS, CSetupCodes::EnquiryCode() + "#STATUS#");
    ShowTab(DataRecordTab());
}

// First sets the ID with an empty password, so that a logger absent from the address book does not
// inherit the password of the one before it. The command list is loaded only for a logger that is
// in the book.
bool CKelvaroSetup::PrepareBatchPage() {
    // The batch page takes the logger's setup password for its station-ID row.
    m_batch->SetDevice(m_deviceId, std::string());
    const auto it = g_AddressBook.find(m_deviceId);
    if (it == g_AddressBook.end())
        return false;
    m_batch->SetDevice(m_deviceId, it->second.Setup_PWD);
    m_batch->LoadCommandList();
    return true;
}

void CKelvaroSetup::OnBnClickedBatch() {
    if (PrepareBatchPage())
        ShowTab(BatchTab());
}

void CKelvaroSetup::OnBnClickedInit() {
    // An empty function counts as Ctrl not pressed, so the reset cannot start without a positive
    // answer.
    if (!ctrlDown || !ctrlDown()) {
        plat::MessageBox(this, "Press <Ctrl> Key + Init");
        return;
    }
    // A factory reset cannot be taken back: the logger loses its ID, passwords and settings.
    if (plat::MessageBox(this,
                         "Reset the logger to its factory settings? Its station ID, passwords and every "
                         "setting are lost.",
                         std::string(), plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
        return;
    SendCommand(CMD_RESET, CSetupCodes::SetupCode() + "#RESET#");
    ShowTab(0);
}

// Replies whose command serves several tabs are checked against m_currentTab, and one that arrives
// after the user has moved to an unrelated tab is dropped. Others go to their page whatever tab is
// chosen. The result is 0 in all cases, also for an unknown id.
plat::LRESULT CKelvaroSetup::OnPageReply(int id, const std::string& text) {
    switch (id) {
    case CMD_VERSION:
        m_general->ShowTips(text);
        break;
    case CMD_GROUP1:
        m_general->ParseGroup1Reply(text);
        break;
    case CMD_GROUP2:
        m_general->ParseGroup2Reply(text);
        break;
    // Tabs 1 and 3 send the same enquiry, so only the current tab tells whether the text is for
    // the analog or the pulse page.
    case CMD_GROUP3:
        if (m_currentTab == 1)
            m_analog->ParseAnalogReply(text);
        else if (m_currentTab == 3)
            m_pulse->ParsePulseModeReply(text);
        break;
    case CMD_GROUP4:
        if (m_currentTab == 2)
            m_analogIn->ParseSensorReply(text);
        else if (m_currentTab == 3)
            m_pulse->ParseInputReply(text);
        break;
    case CMD_GROUP5:
        // The marker is required as well as the tab, so a reply without settings does not reach
        // the relay parser.
        if (m_currentTab == 4 && text.find("STC5:") != std::string::npos)
            m_relay->ParseRelaySettings(text);
        break;
    case CMD_GROUP6:
        if (m_currentTab == 5)
            m_modbus->ParseModbusReply(text);
        break;
    case CMD_RELAY_STATUS:
        if (m_currentTab == 4 && text.find("STA:") != std::string::npos)
            m_relay->ParseRelayStatus(text);
        break;
    case 15031:
    case 15032:
    case 15033:
    // The four ids map to switch indexes 0 to 3; 15033, for example, gives 2.
    case 15034:
        // The text is the switch command that the logger confirmed.
        m_relay->OnSwitchConfirmed(id - 15031, text);
        break;
    case CMD_SENSOR_GROUP3:
        m_analogIn->ParseDpsReply(text);
        break;
    case CMD_CALIBRATION:
        m_analogIn->OnCalibrationSetReply(text);
        break;
    case CMD_CALIBRATION_STATUS:
        m_analogIn->OnCalibrationStatusReply(text);
        break;
    case CMD_GROUP0:
        m_sensor->ParseTnReply(text);
        break;
    case CMD_GROUP8:
        if (m_currentTab == 6)
            m_phone->ParsePhones1To4Reply(text);
        break;
    case CMD_GROUP8_AGAIN:
        if (m_currentTab == 6)
            m_phone->ParsePhones5To8Reply(text);
        break;
    case CMD_GROUP9:
        m_adAlarm->ParseFtsReply(text);
        break;
    case 19100:
        m_adAlarm->ParseAlertHighTextReply(text);
        break;
    case 19111:
        m_adAlarm->ParseAlertLowTextReply(text);
        break;
    case 19122:
        m_inAlarm->ParseAlertOnTextReply(text);
        break;
    case 19133:
        m_inAlarm->ParseAlertOffTextReply(text);
        break;
    case CMD_RESET:
        m_general->ShowTips(text);
        // The reset logger forgets its model: write it back.
        SendCommand(CMD_MODEL, CSetupCodes::SetupCode() + (m_modelName == "Kelmar-B" ? "#DC:1#" : "#DC:0#"));
        break;
    default:
        // Nine consecutive ids share one parser, which receives the text without the id.
        if (id >= 16001 && id <= 16009)
            m_phone->ParseCphReply(text);
        break;
    }
    return 0;
}
