// The setup page as a whole (controls, initialisation, layout, colours) and its channel
// settings: channel names of the data service's device types and cofactors of its devices.
#include "client/dataservice/CLiveSortDataDlg.h"
#include "platform/system/System.h"

#include "client/dataservice/DataServiceGlobals.h"
#include "client/dataservice/PageXml.h"
#include "client/mail/CMailSender.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ExportBuffer.h"
#include "platform/system/LocalTime.h"
#include "platform/ui/MessagePort.h"
#include "shared/xml/XmlDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>

namespace {

const QColor kPageColour(240, 240, 240);

// One channel group. Channel n of a group stands at base + n in the m_enable, m_names and m_modify
// tables of a type definition. The index of a row in kGroups is the group number used all over the
// page: 0 for A, 1 for P, 2 for K and 3 for O.
struct Group {
    char letter;
    int count; // channels the page shows
    int base;  // position in a type definition's tables
};
constexpr Group kGroups[4] = {{'A', 15, DeviceTypeDef::AnalogBase},
                              {'P', 7, DeviceTypeDef::PulseBase},
                              {'K', 17, DeviceTypeDef::DigitalBase},
                              {'O', 5, DeviceTypeDef::RelayBase}};

// Builds the three-character code that ChannelNumber reads back: 'A' and 7 give "A07". The
// remainder keeps the number to two digits.
std::string Code(char letter, int n) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%02d", letter, n % 100);
    return code;
}

// The channel number of a code ("A07" -> 7), -1 when it has none.
int ChannelNumber(const std::string& code) {
    // Only the length and the two digits are checked here, so "A7" gives -1 while a code with an
    // unknown letter still gives its number. Callers that care about the group compare the letter
    // themselves.
    if (code.size() != 3 || code[1] < '0' || code[1] > '9' || code[2] < '0' || code[2] > '9')
        return -1;
    return (code[1] - '0') * 10 + (code[2] - '0');
}

// The channel list's cells hold the bytes of the type files and the cofactor file: each is shown
// as UTF-8 where it is valid UTF-8, else byte by byte, and given back unchanged.
std::string CellText(QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item ? plat::CellBytes(*item) : std::string();
}

// The table owns the item once it is set and deletes the one it replaces, so a new item is made
// for each call and nothing has to be freed here.
void SetCell(QTableWidget* list, int row, int column, const std::string& text) {
    auto* item = new QTableWidgetItem;
    plat::SetCellBytes(*item, text, plat::TextEncoding::Utf8);
    list->setItem(row, column, item);
}

// The record of a device that has no settings yet: plus 0 on each A and P channel. The device ID
// is stored in the record as well, because SaveCofactors writes that field and not the map key.
ChannelCofactor DefaultCofactor(const std::string& deviceId) {
    ChannelCofactor record;
    record.m_deviceId = deviceId;
    record.m_analogOps.fill("+");
    record.m_pulseOps.fill("+");
    record.m_analogFactors.fill("0");
    record.m_pulseFactors.fill("0");
    return record;
}

// A drop-down list that reports when it takes the focus or opens, so it can be filled afresh.
class RefillCombo : public QComboBox {
public:
    explicit RefillCombo(std::function<void()> refill) : m_refill(std::move(refill)) {}
    void showPopup() override {
        // The refill comes before the base class call, so the popup opens with the new lines.
        m_refill();
        QComboBox::showPopup();
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        m_refill();
        QComboBox::focusInEvent(event);
    }

private:
    std::function<void()> m_refill;
};

// Whole rows are selected, one at a time, which SelectedChannelRow relies on. Editing in the cells
// is off, so a cell changes only through the fields below the list and their checks.
QTableWidget* MakeReportList() {
    auto* list = new QTableWidget;
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setSectionsMovable(true);
    return list;
}

} // namespace

CLiveSortDataDlg::CLiveSortDataDlg(QWidget* parent)
    : plat::Dialog(parent), m_reportSender(std::make_unique<CMailSender>()),
      m_testSender(std::make_unique<CMailSender>()), m_alarmSender(std::make_unique<CMailSender>()) {
    // The font has to be set before any control is built, because Dlu converts dialog units with
    // the page's current font. A later change would leave the controls placed for the wrong letter
    // size.
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    setFont(font);
    SetBackground(kPageColour);
    // Black static texts on the light page, whatever the dark window that holds it gives.
    QPalette texts = palette();
    texts.setColor(QPalette::WindowText, Qt::black);
    setPalette(texts);
    BuildServiceControls();
    BuildChannelControls();
    BuildMailControls();
    BuildExportControls();
    // The template's size, from which the page scales to where it is placed.
    resize(Dlu(0, 0, 717, 488).size());
    // The tab host sends this each time it brings the setup page to the front.
    OnMessage(plat::WM_USER + 2, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
        update();
        return 0;
    });
    OnMessage(WM_RELAY_RESULT, [](plat::WPARAM, plat::LPARAM) -> plat::LRESULT { return 0; });
    OnMessage(WM_PAGE_STATUS, [this](plat::WPARAM id, plat::LPARAM text) -> plat::LRESULT {
        // The message carries the address of the sender's string, not a copy. It is used at once
        // and must not be kept after the handler returns.
        SetStatus(static_cast<int>(id), *reinterpret_cast<const std::string*>(text));
        return 0;
    });
}

CLiveSortDataDlg::~CLiveSortDataDlg() {
    ClosePort(); // workers waiting on the page are released before they are joined
    // All three senders are told to abort before the threads are joined, since a thread may still
    // be busy with one of them.
    for (CMailSender* sender : {m_reportSender.get(), m_testSender.get(), m_alarmSender.get()})
        sender->Abort();
    StopWorker();
    StopAlarmThread();
    m_testThreads.JoinAll();
}

QRect CLiveSortDataDlg::Dlu(int x, int y, int w, int h) const {
    return plat::DialogUnitsToPixels(font(), x, y, w, h);
}

std::tm CLiveSortDataDlg::Now() const {
    // A clock function set in m_clock takes the place of the system time.
    return m_clock ? m_clock() : plat::LocalTime(std::time(nullptr));
}

void CLiveSortDataDlg::SetStatus(int id, const std::string& text) {
    SetItemText(id, text);
}

void CLiveSortDataDlg::StatusFromWorker(int id, const std::string& text) {
    // Widgets may be touched only on the GUI thread, so a worker hands its text to the page's
    // message port and the WM_PAGE_STATUS handler shows it. The text is dropped when there is no
    // port.
    if (auto port = Port())
        port->Send(WM_PAGE_STATUS, static_cast<plat::WPARAM>(id), reinterpret_cast<plat::LPARAM>(&text));
}

void CLiveSortDataDlg::SetWorkerPauseForTest(int ms) {
    {
        std::lock_guard lock(m_mutex);
        m_pauseMs = ms;
    }
    // The lock is released before the notification, so that a thread woken by it does not run
    // straight into a held mutex. The wake-up lets a waiting thread notice the new pause early.
    m_wake.notify_all();
}

void CLiveSortDataDlg::BuildChannelControls() {
    auto label = [this](int id, const char* text, int x, int y, int w) {
        AddControl(id, new QLabel(QString::fromLatin1(text)), Dlu(x, y, w, 10));
    };
    auto button = [this](int id, const char* text, int x, int y, int w) {
        return AddControl(id, new QPushButton(QString::fromLatin1(text)), Dlu(x, y, w, 14));
    };
    AddControl(IDC_CHANNEL_GROUP, new QGroupBox(QStringLiteral("Channel Setting")), Dlu(5, 78, 350, 405));
    // The mode buttons and the operator buttons further down each get a group of their own. Radio
    // buttons that merely share a parent exclude one another, so choosing "Add" would otherwise
    // clear "Cofactor".
    auto* modes = new QButtonGroup(this);
    modes->addButton(
        AddControl(IDC_COFACTOR_MODE, new QRadioButton(QStringLiteral("Cofactor ")), Dlu(15, 93, 60, 10)));
    modes->addButton(
        AddControl(IDC_MODIFY_NAME, new QRadioButton(QStringLiteral("Modify Name")), Dlu(80, 93, 70, 10)));
    label(IDC_DEVICE_TYPE_LABEL, "Device Type :", 15, 110, 55);
    AddControl(IDC_DEVICE_TYPE, new RefillCombo([this] { FillDeviceCombo(); }), Dlu(72, 108, 160, 12));
    button(IDC_ANALOG_BUTTON, "Analog Channel", 15, 126, 75);
    button(IDC_PULSE_BUTTON, "Pulse Channel", 95, 126, 75);
    button(IDC_DIGITAL_BUTTON, "Digital Channel", 175, 126, 75);
    button(IDC_RELAY_BUTTON, "Relay Output", 255, 126, 75);
    m_channelList = AddControl(IDC_CHANNEL_LIST, MakeReportList(), Dlu(15, 145, 330, 167));
    label(IDC_CHANNEL_ID_LABEL, "Channel ID :", 15, 321, 55);
    AddControl(IDC_CHANNEL_ID, new QLineEdit, Dlu(72, 319, 80, 12))->setReadOnly(true);
    label(IDC_CHANNEL_NAME_LABEL, "Channel Name :", 160, 321, 55);
    AddControl(IDC_CHANNEL_NAME, new QLineEdit, Dlu(217, 319, 128, 12));
    auto* ops = new QButtonGroup(this);
    ops->addButton(AddControl(IDC_OP_ADD, new QRadioButton(QStringLiteral("Add")), Dlu(15, 339, 40, 10)));
    ops->addButton(AddControl(IDC_OP_MUL, new QRadioButton(QStringLiteral("Mul")), Dlu(60, 339, 40, 10)));
    label(IDC_FACTOR_LABEL, "Cofactor :", 110, 339, 45);
    AddControl(IDC_FACTOR, new QLineEdit, Dlu(157, 337, 80, 12));
    button(IDC_CHANNEL_SAVE, "Save", 15, 357, 60);
    button(IDC_CHANNEL_RESET, "Reset", 80, 357, 60);
    button(IDC_COFACTOR_TOGGLE, "Actual", 145, 357, 60);
    AddControl(IDC_CHANNEL_RESULT, new QPlainTextEdit, Dlu(15, 377, 330, 98))->setReadOnly(true);
    // Puts the frame behind the controls that lie inside it, so that it neither covers them nor
    // takes their clicks.
    Item(IDC_CHANNEL_GROUP)->lower();

    OnCommand(IDC_MODIFY_NAME, [this] { SwitchChannelMode(0); });
    OnCommand(IDC_COFACTOR_MODE, [this] { SwitchChannelMode(1); });
    OnNotify(IDC_DEVICE_TYPE, plat::Notify::SetFocus, [this] { FillDeviceCombo(); });
    OnNotify(IDC_DEVICE_TYPE, plat::Notify::SelChange, [this] { OnDeviceSelected(); });
    // The loop needs the four button ids to be consecutive and in the order of kGroups, because
    // the offset from the first id is passed on as the group number.
    for (int group = 0; group < 4; ++group)
        OnCommand(IDC_ANALOG_BUTTON + group, [this, group] { ShowGroup(group); });
    OnCommand(IDC_CHANNEL_LIST, [this] { OnChannelClicked(); });
    OnNotify(IDC_CHANNEL_NAME, plat::Notify::EditChange, [this] { OnNameEdited(); });
    // The operator numbers are 0 for multiply and 1 for add, the same values m_operatorChoice
    // holds.
    OnCommand(IDC_OP_MUL, [this] { OnOperator(0); });
    OnCommand(IDC_OP_ADD, [this] { OnOperator(1); });
    OnNotify(IDC_FACTOR, plat::Notify::EditChange, [this] { OnFactorEdited(); });
    OnCommand(IDC_CHANNEL_SAVE, [this] { OnChannelSave(); });
    OnCommand(IDC_CHANNEL_RESET, [this] { OnChannelReset(); });
    OnCommand(IDC_COFACTOR_TOGGLE, [this] { OnCofactorToggle(); });
}

bool CLiveSortDataDlg::OnInitDialog() {
    m_collecting = false;
    m_busy = false;
    m_cofactorsLoaded = false;
    ListCofactorEnabled = false;
    ExportCollecting = false;
    m_selectedDeviceId.clear();
    m_selectedTypeName.clear();
    m_channelGroup = 0;
    // Has to run while the controls still stand at their template places, since resizeEvent later
    // scales the page from what is recorded here.
    m_layout.Record(*this);
    SetChannelColumns({{"Channel No.", 80}, {"Channel Name", -80}});
    SetChecked(IDC_DATA_EMAIL, true);
    LoadServiceFields();
    LoadCofactors();
    LoadRecipientList();
    LoadHostAccount();
    auto* method = ItemAs<QComboBox>(IDC_METHOD);
    method->clear();
    for (const char* text : {"No Login", "Authentication Login", "Plain Login"})
        method->addItem(QString::fromLatin1(text));
    // Carried out of the locked block below, so that the status text is set after m_mutex has been
    // released.
    bool unopened = false;
    {
        std::lock_guard lock(m_mutex);
        // The encoding is set on the four fields before their texts, so that the texts are put in
        // under the encoding of the stored account.
        for (int id : {IDC_SENDER_ADDRESS, IDC_SERVER, IDC_PORT, IDC_PASSWORD})
            SetItemEncoding(id, m_accountEncoding);
        SetItemText(IDC_SENDER_ADDRESS, m_account.senderAddress);
        SetItemText(IDC_SERVER, m_account.server);
        SetItemText(IDC_PORT, m_account.port);
        // A stored password this user's key cannot open is never shown; it must be typed again.
        unopened = plat::IsUnopenedSecret(m_account.password);
        SetItemText(IDC_PASSWORD, unopened ? std::string() : m_account.password);
        // A stored method that is none of the three texts gives index -1, which leaves the box
        // with nothing chosen.
        method->setCurrentIndex(method->findText(QString::fromStdString(m_account.method),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    if (unopened)
        SetStatus(IDC_SERVER_RESULT, kUnopenedMailPassword);
    SetChecked(IDC_EXPORT_ONLY, false);
    SetChecked(IDC_EXPORT_AND_MAIL, false);
    m_exportMode = 0;
    SetChecked(IDC_COFACTOR_MODE, true);
    SwitchChannelMode(1);
    m_settingsPath = plat::JoinPath(plat::GetExeFolder(), "settingtime.ini");
    // Both export boxes and m_exportMode were cleared above, so without a settings file the page
    // starts with no export mode.
    if (plat::FileExists(m_settingsPath))
        LoadExportSettings();
    LoadAlarmRecipients();
    {
        // The stop flag is cleared before the thread starts, or a flag left from an earlier stop
        // could end the new thread at once.
        std::lock_guard lock(m_mutex);
        m_alarmStop = false;
    }
    // Assigning to a std::thread that is still joinable ends the program, so a second
    // initialisation keeps the thread that is already there.
    if (!m_alarmThread.joinable())
        m_alarmThread = std::thread([this] { AlarmMailThread(); });
    m_initialised = true;
    return true;
}

void CLiveSortDataDlg::resizeEvent(QResizeEvent* event) {
    plat::Dialog::resizeEvent(event);
    m_layout.Apply(*this);
}

// ---------------------------------------------------------------- channel settings

void CLiveSortDataDlg::SetChannelColumns(const std::vector<std::pair<const char*, int>>& columns) {
    m_channelList->clear();
    m_channelList->setRowCount(0);
    m_channelList->setColumnCount(static_cast<int>(columns.size()));
    // Widths are worked out from the view as it is at this call. In a view 400 pixels wide a width
    // of -170 becomes 230, and below 210 pixels the column stays at 40.
    const int client = m_channelList->viewport()->width();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        m_channelList->setHorizontalHeaderItem(static_cast<int>(i), new QTableWidgetItem(columns[i].first));
        // A negative width is "the rest less that much".
        const int w = columns[i].second >= 0 ? columns[i].second : std::max(40, client + columns[i].second);
        m_channelList->setColumnWidth(static_cast<int>(i), w);
    }
}

// Mode 0 edits the channel names of a device type, mode 1 the cofactors of one device. Only A and
// P channels have cofactors, so the digital and relay buttons are off in mode 1. The device box is
// emptied because its lines mean types in one mode and devices in the other.
void CLiveSortDataDlg::SwitchChannelMode(int mode) {
    const bool names = mode == 0;
    for (int id : {IDC_DIGITAL_BUTTON, IDC_RELAY_BUTTON, IDC_CHANNEL_NAME, IDC_CHANNEL_NAME_LABEL})
        EnableItem(id, names);
    for (int id : {IDC_OP_MUL, IDC_OP_ADD, IDC_FACTOR})
        EnableItem(id, !names);
    if (names)
        SetChannelColumns({{"Channel No.", 80}, {"Alarm  Type", -80}});
    else
        SetChannelColumns({{"Channel No.", 75}, {"Cofactor Type", 90}, {"Cofactor Value", -165}});
    m_channelMode = mode;
    ItemAs<QComboBox>(IDC_DEVICE_TYPE)->clear();
    m_channelList->setRowCount(0);
}

void CLiveSortDataDlg::FillDeviceCombo() {
    auto* combo = ItemAs<QComboBox>(IDC_DEVICE_TYPE);
    std::vector<QString> lines;
    if (m_channelMode == 0) {
        for (const auto& [type, definition] : g_DeviceTypes)
            lines.push_back(QString::fromStdString(type));
    } else {
        for (const DeviceInfo& info : g_NetDeviceList)
            lines.push_back(QString::fromStdString(info.GSM_ID + " - " + info.GSM_NAME));
    }
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // With signals blocked, emptying and refilling the box does not count as a choice by the user,
    // so OnDeviceSelected is not run and the device or type chosen before stays selected in the
    // page.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const QString& line : lines)
        combo->addItem(line);
    // Adding to an empty box selects its first line. Going back to -1 makes a later choice a real
    // change, even when the user picks that first line.
    combo->setCurrentIndex(-1);
}

void CLiveSortDataDlg::OnDeviceSelected() {
    const std::string line = GetItemText(IDC_DEVICE_TYPE);
    if (m_channelMode == 1) {
        // Takes the ID back out of a line built by FillDeviceCombo: "123456 - Pump" gives
        // "123456". This needs IDs of exactly six characters, as a shorter one would bring part of
        // the separator with it and match no device.
        const std::string id = line.substr(0, 6);
        for (const DeviceInfo& info : g_NetDeviceList) {
            if (info.GSM_ID == id) {
                m_selectedDeviceId = info.GSM_ID;
                m_selectedDeviceType = info.GSM_TYPE;
                m_selectedDeviceName = info.GSM_NAME;
                break;
            }
        }
        FillCofactorList(m_channelGroup);
    } else {
        m_selectedTypeName = line;
        FillNameList(m_channelGroup);
    }
}

void CLiveSortDataDlg::ShowGroup(int group) {
    if (m_channelMode == 1)
        FillCofactorList(group);
    else
        FillNameList(group);
}

void CLiveSortDataDlg::FillCofactorList(int group) {
    // The first use reads the file again although OnInitDialog has already done so. When there is
    // no file the defaults are made from g_NetDeviceList, which may have gained devices in the
    // meantime.
    if (!m_cofactorsLoaded) {
        m_cofactorsLoaded = true;
        LoadCofactors();
    }
    m_channelGroup = group;
    // The ID is emptied before the name. Should the change of name be reported as an edit,
    // OnNameEdited finds no ID and leaves the selected row alone.
    SetItemText(IDC_CHANNEL_ID, "");
    SetItemText(IDC_CHANNEL_NAME, "");
    m_channelList->setRowCount(0);
    if (m_selectedDeviceId.empty())
        return;
    // Indexing the map adds an empty record for a device that has none. It gets its ID at once, so
    // that a later save writes it under the right device.
    ChannelCofactor& record = ChannelCofactorMap[m_selectedDeviceId];
    if (record.m_deviceId.empty())
        record.m_deviceId = m_selectedDeviceId;
    SetChannelColumns({{"Channel No.", 80}, {"Cofactor Type", 90}, {"Cofactor Value", -170}});
    const auto type = g_DeviceTypes.find(m_selectedDeviceType);
    // The column headings are already set at this point, so an unknown type or a group without
    // cofactors shows an empty list with its headings.
    if (type == g_DeviceTypes.end() || group > 1)
        return;
    const Group& g = kGroups[group];
    for (int n = 0; n < g.count; ++n) {
        // Disabled channels get no row, so a row number is not a channel number. The code in
        // column 0 is what ties a row to its channel when it is saved.
        if (type->second.m_enable[static_cast<std::size_t>(g.base + n)] == 0)
            continue;
        const std::string& op = group == 0 ? record.m_analogOps[static_cast<std::size_t>(n)]
                                           : record.m_pulseOps[static_cast<std::size_t>(n)];
        const std::string& factor = group == 0 ? record.m_analogFactors[static_cast<std::size_t>(n)]
                                               : record.m_pulseFactors[static_cast<std::size_t>(n)];
        const int row = m_channelList->rowCount();
        m_channelList->insertRow(row);
        SetCell(m_channelList, row, 0, Code(g.letter, n));
        // Only "*" is shown as Multiply. An empty operator, as in a record just added, shows as
        // Plus, and an empty factor as 0.
        SetCell(m_channelList, row, 1, op == "*" ? "Multiply" : "Plus");
        SetCell(m_channelList, row, 2, factor.empty() ? "0" : factor);
    }
}

void CLiveSortDataDlg::FillNameList(int group) {
    m_channelGroup = group;
    for (int id : {IDC_CHANNEL_ID, IDC_CHANNEL_NAME, IDC_CHANNEL_RESULT})
        SetItemText(id, "");
    m_channelList->setRowCount(0);
    const auto type = g_DeviceTypes.find(m_selectedTypeName);
    if (type == g_DeviceTypes.end() || group < 0 || group > 3)
        return;
    const Group& g = kGroups[group];
    for (int n = 0; n < g.count; ++n) {
        const auto at = static_cast<std::size_t>(g.base + n);
        if (type->second.m_enable[at] == 0)
            continue;
        const std::string code = Code(g.letter, n);
        const int row = m_channelList->rowCount();
        m_channelList->insertRow(row);
        SetCell(m_channelList, row, 0, code);
        // A channel without a name shows its code, such as "K05". Saving the list then stores that
        // code as the name.
        SetCell(m_channelList, row, 1, type->second.m_names[at].empty() ? code : type->second.m_names[at]);
    }
}

int CLiveSortDataDlg::SelectedChannelRow() const {
    const auto rows = m_channelList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CLiveSortDataDlg::OnChannelClicked() {
    const int row = SelectedChannelRow();
    if (row < 0)
        return;
    const std::string code = CellText(m_channelList, row, 0);
    if (code.empty())
        return;
    SetItemText(IDC_CHANNEL_ID, code);
    if (m_channelMode == 1) {
        SetItemText(IDC_FACTOR, CellText(m_channelList, row, 2));
        // The operator is read back from the word in the cell, so the words must stay the same
        // here, in FillCofactorList, in OnOperator and in OnChannelSave.
        m_operatorChoice = CellText(m_channelList, row, 1) == "Plus" ? 1 : 0;
        SetChecked(m_operatorChoice == 1 ? IDC_OP_ADD : IDC_OP_MUL, true);
        return;
    }
    SetItemText(IDC_CHANNEL_NAME, CellText(m_channelList, row, 1));
    const auto type = g_DeviceTypes.find(m_selectedTypeName);
    if (type == g_DeviceTypes.end())
        return;
    const int n = ChannelNumber(code);
    // The name can be edited only where the type marks the channel with 1 in m_modify. For "P03"
    // the P group matches and the entry at PulseBase + 3 decides.
    for (const Group& g : kGroups)
        if (g.letter == code[0] && n >= 0)
            EnableItem(IDC_CHANNEL_NAME, type->second.m_modify[static_cast<std::size_t>(g.base + n)] == 1);
}

void CLiveSortDataDlg::OnNameEdited() {
    const int row = SelectedChannelRow();
    if (row < 0 || GetItemText(IDC_CHANNEL_ID).empty())
        return;
    const std::string name = GetItemText(IDC_CHANNEL_NAME);
    // The length is counted in UTF-16 units and not in bytes, so 20 accented letters that take 40
    // bytes in UTF-8 are accepted.
    if (QString::fromStdString(name).size() > 20) {
        SetStatus(IDC_CHANNEL_RESULT, "Please enter less than 20 characters.");
        return;
    }
    // An emptied name falls back to the channel code. The edit reaches only the list here; the
    // type definition and its file change in OnChannelSave.
    SetCell(m_channelList, row, 1, name.empty() ? CellText(m_channelList, row, 0) : name);
}

void CLiveSortDataDlg::OnOperator(int choice) {
    const int row = SelectedChannelRow();
    if (row < 0 || GetItemText(IDC_CHANNEL_ID).empty()) {
        SetStatus(IDC_CHANNEL_RESULT, "Please Select list !");
        // Without a selected row the click has no effect, so the mark goes back to the operator
        // that was last accepted.
        SetChecked(m_operatorChoice == 1 ? IDC_OP_ADD : IDC_OP_MUL, true);
        return;
    }
    m_operatorChoice = choice;
    if (m_channelGroup == 0 || m_channelGroup == 1)
        SetCell(m_channelList, row, 1, choice == 0 ? "Multiply" : "Plus");
}

std::string CLiveSortDataDlg::CheckFactor(const std::string& code, const std::string& factor) {
    // The limits count every character, sign and point included: "-1.25" has five and passes for
    // an A channel. An empty factor is refused for both letters.
    if (!code.empty() && code[0] == 'P' && (factor.empty() || factor.size() > 8))
        return "Please enter less than 8 digits .";
    if (!code.empty() && code[0] == 'A' && (factor.empty() || factor.size() > 5))
        return "Please enter less than 5 digits .";
    for (std::size_t i = 0; i < factor.size(); ++i) {
        const char c = factor[i];
        // A minus may stand only first, and a point or slash only after the first character. So
        // "-1.5" and "1/2" pass, while ".5" and "1-2" do not.
        const bool ok = (c >= '0' && c <= '9') || (c == '-' && i == 0) || ((c == '.' || c == '/') && i > 0);
        if (!ok)
            return "Please input correct char !";
    }
    return {};
}

void CLiveSortDataDlg::OnFactorEdited() {
    const int row = SelectedChannelRow();
    const std::string code = GetItemText(IDC_CHANNEL_ID);
    if (row < 0 || code.empty())
        return;
    const std::string factor = GetItemText(IDC_FACTOR);
    const std::string failure = CheckFactor(code, factor);
    // A refused entry empties the field but leaves the cell as it was, so saving still writes the
    // last accepted factor.
    if (!failure.empty()) {
        SetStatus(IDC_CHANNEL_RESULT, failure);
        SetItemText(IDC_FACTOR, "");
        return;
    }
    SetCell(m_channelList, row, 2, factor);
}

void CLiveSortDataDlg::OnChannelSave() {
    if (SelectedChannelRow() < 0) {
        SetItemText(IDC_FACTOR, "");
        SetStatus(IDC_CHANNEL_RESULT, "No items was selected!");
        return;
    }
    // As in the fill methods, the ID goes first, so that emptying the name cannot be taken for an
    // edit of the selected row.
    for (int id : {IDC_CHANNEL_ID, IDC_CHANNEL_NAME, IDC_CHANNEL_RESULT})
        SetItemText(id, "");
    if (m_channelGroup < 0 || m_channelGroup > 3)
        return;
    if (m_channelMode == 1) {
        const auto it = ChannelCofactorMap.find(m_selectedDeviceId);
        if (m_selectedDeviceId.empty() || it == ChannelCofactorMap.end())
            return;
        // The changes are made on a copy, which replaces the stored record only after all rows
        // have been read.
        ChannelCofactor record = it->second;
        // Every listed row is saved, not just the selected one. Channels without a row, the
        // disabled ones, keep the values they had in the record.
        for (int row = 0; row < m_channelList->rowCount(); ++row) {
            const int n = ChannelNumber(CellText(m_channelList, row, 0));
            const bool analog = m_channelGroup == 0;
            // The limits 15 and 7 are the A and P channel counts of kGroups. They keep the index
            // inside the record's tables, and a row whose code has no number is passed over.
            if (n < 0 || n >= (analog ? 15 : 7) || m_channelGroup > 1)
                continue;
            std::string& op = analog ? record.m_analogOps[static_cast<std::size_t>(n)]
                                     : record.m_pulseOps[static_cast<std::size_t>(n)];
            const std::string shown = CellText(m_channelList, row, 1);
            if (shown == "Plus")
                op = "+";
            else if (shown == "Multiply")
                op = "*";
            std::string& factor = analog ? record.m_analogFactors[static_cast<std::size_t>(n)]
                                         : record.m_pulseFactors[static_cast<std::size_t>(n)];
            factor = CellText(m_channelList, row, 2);
        }
        it->second = record;
        SaveCofactors();
        SetStatus(IDC_CHANNEL_RESULT, "Save Channel Cofactor Success.");
        return;
    }
    const auto type = g_DeviceTypes.find(m_selectedTypeName);
    if (m_selectedTypeName.empty() || type == g_DeviceTypes.end())
        return;
    const Group& g = kGroups[m_channelGroup];
    for (int row = 0; row < m_channelList->rowCount(); ++row) {
        const std::string code = CellText(m_channelList, row, 0);
        const int n = ChannelNumber(code);
        // The letter must belong to the current group, because the base added to the number is
        // that group's. "K05" under group 2 sets the entry at DigitalBase + 5.
        if (n >= 0 && n < g.count && code[0] == g.letter)
            type->second.m_names[static_cast<std::size_t>(g.base + n)] = CellText(m_channelList, row, 1);
    }
    WriteTypeNames(m_selectedTypeName, m_channelGroup);
    SetStatus(IDC_CHANNEL_RESULT, "Save Channel Name Success.");
}

void CLiveSortDataDlg::WriteTypeNames(const std::string& typeName, int group) {
    // The type name comes from the data service: only a plain file name chooses a file.
    if (!plat::IsPlainFileName(typeName))
        return;
    const auto type = g_DeviceTypes.find(typeName);
    if (type == g_DeviceTypes.end())
        return;
    const std::string path = plat::JoinPath(plat::GetExeFolder(), typeName + ".xml");
    CXmlDocument doc;
    // Walks down HEALTHCHECK, DeviceName and Type. If the file does not load or one of these is
    // missing, nothing is written and the names stay changed in memory only.
    if (!doc.LoadFile(path) || !doc.FindElement("HEALTHCHECK") || !doc.EnterElement() ||
        !doc.FindElement("DeviceName") || !doc.EnterElement() || !doc.FindElement("Type"))
        return;
    const int element = doc.GetCurrentPosition();
    // A group outside 0 to 3 stands for all four groups; OnChannelReset passes -1 for this.
    const std::vector<int> groups =
        group >= 0 && group <= 3 ? std::vector<int>{group} : std::vector<int>{0, 1, 2, 3};
    for (int gi : groups) {
        const Group& g = kGroups[gi];
        for (int n = 0; n < g.count; ++n) {
            const auto at = static_cast<std::size_t>(g.base + n);
            // Names are attributes of the Type element, called by channel code, such as A07. Those
            // of disabled channels are left as the file has them.
            if (type->second.m_enable[at] != 0)
                doc.SetAttribute(element, Code(g.letter, n), type->second.m_names[at]);
        }
    }
    doc.LeaveElement();
    doc.LeaveElement();
    // The document was loaded whole, so everything else in the type file is written back along
    // with the names.
    plat::WriteFileAtomic(path, doc.GetText());
}

void CLiveSortDataDlg::OnChannelReset() {
    if (m_channelMode == 0) {
        const auto type = g_DeviceTypes.find(m_selectedTypeName);
        if (type == g_DeviceTypes.end())
            return;
        if (m_selectedTypeName.empty()) {
            SetStatus(IDC_CHANNEL_RESULT, "Device type is empty.");
            return;
        }
        // A reset covers all four groups of the type, not just the one on show, and gives each
        // channel its own code as its name.
        for (const Group& g : kGroups)
            for (int n = 0; n < g.count; ++n)
                type->second.m_names[static_cast<std::size_t>(g.base + n)] = Code(g.letter, n);
        WriteTypeNames(m_selectedTypeName, -1);
        FillNameList(m_channelGroup);
        SetStatus(IDC_CHANNEL_RESULT, "Device Type : Reset all the fields success.");
        return;
    }
    if (m_selectedDeviceId.empty())
        return;
    // The whole record is replaced, so the A and P cofactors are both reset whichever group is
    // shown. The list is then refilled from the new record before the file is written.
    ChannelCofactorMap[m_selectedDeviceId] = DefaultCofactor(m_selectedDeviceId);
    FillCofactorList(m_channelGroup);
    SaveCofactors();
    SetStatus(IDC_CHANNEL_RESULT, "Device ID : Reset all the cofactor success.");
}

void CLiveSortDataDlg::OnCofactorToggle() {
    // The flag starts as false in OnInitDialog, which agrees with the button's first caption,
    // "Actual". The caption changes together with the flag on each click.
    const bool on = !ListCofactorEnabled.load();
    ListCofactorEnabled = on;
    SetItemText(IDC_COFACTOR_TOGGLE, on ? "Alternate" : "Actual");
}

void CLiveSortDataDlg::LoadCofactors() {
    // Whatever the map held is dropped first, so changes that were not saved are lost on a reload.
    ChannelCofactorMap.clear();
    std::vector<pagexml::Attributes> entries;
    const pagexml::Read read =
        pagexml::ReadElements(plat::JoinPath(plat::GetExeFolder(), "ChannelCofactor.xml"),
                              "GSM_CHANNELCOFACTOR", "DATAINFO", entries);
    // Defaults are made only when the file could not be loaded. A file that loads but holds no
    // entries leaves the map empty, and FillCofactorList then adds a record for each device as it
    // is shown.
    if (read == pagexml::Read::NotLoaded) {
        for (const DeviceInfo& info : g_NetDeviceList)
            ChannelCofactorMap[info.GSM_ID] = DefaultCofactor(info.GSM_ID);
        return;
    }
    for (const pagexml::Attributes& a : entries) {
        ChannelCofactor record;
        record.m_deviceId = pagexml::Value(a, "Device_ID");
        for (int n = 0; n < 15; ++n) {
            // Channel 7 is read from Mark_A07 and Analg_A07. These spellings have to match those
            // in SaveCofactors, or saved values would not be found again.
            record.m_analogOps[static_cast<std::size_t>(n)] = pagexml::Value(a, "Mark_" + Code('A', n));
            record.m_analogFactors[static_cast<std::size_t>(n)] = pagexml::Value(a, "Analg_" + Code('A', n));
        }
        for (int n = 0; n < 7; ++n) {
            record.m_pulseOps[static_cast<std::size_t>(n)] = pagexml::Value(a, "Mark_" + Code('P', n));
            record.m_pulseFactors[static_cast<std::size_t>(n)] = pagexml::Value(a, "Pulse_" + Code('P', n));
        }
        // When a device ID occurs twice in the file, the later entry wins.
        ChannelCofactorMap[record.m_deviceId] = record;
    }
}

void CLiveSortDataDlg::SaveCofactors() {
    std::vector<pagexml::Attributes> entries;
    // The file is written anew from the whole map even if one device changed, so the map has to
    // hold the records of all devices whose settings are to be kept.
    for (const auto& [id, record] : ChannelCofactorMap) {
        // Each device becomes one element with 45 attributes: its ID, two for each of the 15 A
        // channels and two for each of the 7 P channels.
        pagexml::Attributes a{{"Device_ID", record.m_deviceId}};
        for (int n = 0; n < 15; ++n) {
            a.emplace_back("Mark_" + Code('A', n), record.m_analogOps[static_cast<std::size_t>(n)]);
            a.emplace_back("Analg_" + Code('A', n), record.m_analogFactors[static_cast<std::size_t>(n)]);
        }
        for (int n = 0; n < 7; ++n) {
            a.emplace_back("Mark_" + Code('P', n), record.m_pulseOps[static_cast<std::size_t>(n)]);
            a.emplace_back("Pulse_" + Code('P', n), record.m_pulseFactors[static_cast<std::size_t>(n)]);
        }
        entries.push_back(std::move(a));
    }
    pagexml::WriteElements(plat::JoinPath(plat::GetExeFolder(), "ChannelCofactor.xml"), "GSM_CHANNELCOFACTOR",
                           "DATAINFO", entries);
}
