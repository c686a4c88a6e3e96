// The configuration page: construction, initialisation, layout, the device list and the
// channel names. The link settings and the e-mail area live in the two other files.
#include "client/config/CCDirectModeConfigDlg.h"

#include "client/book/AddressBook.h"
#include "client/mail/CMailSender.h"
#include "client/widgets/CCellEdit.h"
#include "client/widgets/CDropDownCombo.h"
#include "client/widgets/CEditListCtrl.h"
#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace {

// Size of the page in dialog units; Dlu turns it into pixels for the page font, so the real size
// follows the font.
constexpr int kTemplateWidth = 644;
constexpr int kTemplateHeight = 456;

// One group of the channel accordion. The letter begins the channel codes, and count sets both the
// rows of the list and the highest code looked for when stored names are read.
struct ChannelGroup {
    char letter;
    int count;
    const char* title;
};
// The index 0 to 3 is shared with kHeaderIds, kListIds and m_channelLists, and with the name
// arrays in OnSelectIdChange and OnChannelEdit, so a change of order must be made in all of them.
constexpr ChannelGroup kGroups[4] = {
    {'A', 11, "Analog Channel"},
    {'D', 11, "Digital Channel"},
    {'P', 8, "Pulse Channel"},
    {'O', 4, "Relay Output Channel"},
};
constexpr int kHeaderIds[4] = {
    CCDirectModeConfigDlg::IDC_ANALOG_HEADER, CCDirectModeConfigDlg::IDC_DIGITAL_HEADER,
    CCDirectModeConfigDlg::IDC_PULSE_HEADER, CCDirectModeConfigDlg::IDC_RELAY_HEADER};
constexpr int kDeviceFieldIds[6] = {
    CCDirectModeConfigDlg::IDC_DEVICE_ID, CCDirectModeConfigDlg::IDC_DEVICE_NAME,
    CCDirectModeConfigDlg::IDC_SETUP_PW,  CCDirectModeConfigDlg::IDC_QUERY_PW,
    CCDirectModeConfigDlg::IDC_DEVICE_IP, CCDirectModeConfigDlg::IDC_DEVICE_PORT};
constexpr int kListIds[4] = {CCDirectModeConfigDlg::IDC_ANALOG_LIST, CCDirectModeConfigDlg::IDC_DIGITAL_LIST,
                             CCDirectModeConfigDlg::IDC_PULSE_LIST, CCDirectModeConfigDlg::IDC_RELAY_LIST};

// The leading sign is also the stored state of a header: OnChannelHeader looks for "+" in the text
// to learn that the group is closed, so a title must not hold one.
std::string HeaderText(bool open, int group) {
    return std::string(open ? "-" : "+") + "    " + kGroups[group].title;
}

// Numbers are padded to two digits, as in A03 or D11. The codes serve as row labels, default names
// and keys in the stored name lists, so a new format would leave stored lists unreadable.
std::string Code(char letter, int number) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%02d", letter, number);
    return code;
}

bool IsLoggerId(const std::string& id) {
    // The loop variable is unsigned because std::isalnum has no defined result for most negative
    // values, which bytes above 127 may be as plain char. An empty text passes, so
    // CheckDeviceFields tests for that first.
    for (unsigned char c : id)
        if (!std::isalnum(c))
            return false;
    return true;
}

} // namespace

CCDirectModeConfigDlg::CCDirectModeConfigDlg(QWidget* parent)
    : plat::Dialog(parent), m_testSender(std::make_unique<CMailSender>()),
      m_alarmSender(std::make_unique<CMailSender>()) {
    // The font is set before any control is built, as Dlu measures with it; a later change would
    // leave controls placed for another text size.
    QFont pageFont(QStringLiteral("Calibri"));
    pageFont.setPointSize(10);
    setFont(pageFont);
    SetBackground(QColor(40, 40, 40));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    BuildLinkControls();
    BuildMailControls();
    BuildDeviceControls();
    const QSize size = Dlu(0, 0, kTemplateWidth, kTemplateHeight).size();
    resize(size);

    OnMessage(WM_CONFIG_MODE, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
        ShowLinkModeControls();
        return 0;
    });
    OnMessage(WM_LINK_STATE, [this](plat::WPARAM refused, plat::LPARAM state) -> plat::LRESULT {
        OnLinkState(static_cast<int>(state), refused);
        return 0;
    });
    OnMessage(WM_CONFIG_RELOAD, [this](plat::WPARAM, plat::LPARAM reload) -> plat::LRESULT {
        if (reload == 1) {
            SetDeviceBookFile(m_folder.First, "addressbook.xml");
            SetChannelBookFile(m_folder.First, "devicDataInfo.xml");
        }
        RefreshDeviceList();
        return 0;
    });
    OnMessage(WM_MAIL_RESULT, [this](plat::WPARAM, plat::LPARAM text) -> plat::LRESULT {
        // The text is passed by address and read here, so the sender must keep the string alive
        // until this handler has run.
        if (text)
            SetResultText(*reinterpret_cast<const std::string*>(text));
        return 0;
    });
}

CCDirectModeConfigDlg::~CCDirectModeConfigDlg() {
    // Release workers blocked in a send to this page before waiting for them, and end a mail
    // exchange under way, so closing never waits out a slow mail server.
    ClosePort();
    m_alarmSender->Abort();
    m_testSender->Abort();
    {
        // The flag changes under the mutex, so a thread that tests it under the same lock before
        // waiting cannot miss the wake that follows.
        std::lock_guard lock(m_alarmMutex);
        m_alarmStop = true;
    }
    m_alarmWake.notify_all();
    // Joined while the members are still whole, as worker threads may use them; the stop signals
    // above have to come first or this could wait without end.
    m_workers.JoinAll();
}

QComboBox* CCDirectModeConfigDlg::MakeDropDown(std::function<void()> onDropDown, bool editable) {
    return new CDropDownCombo(std::move(onDropDown), editable);
}

QRect CCDirectModeConfigDlg::Dlu(int x, int y, int w, int h) const {
    return plat::DialogUnitsToPixels(font(), x, y, w, h);
}

void CCDirectModeConfigDlg::BuildDeviceControls() {
    auto label = [this](int id, const char* text, int x, int y, int w = 60) {
        AddControl(id, new QLabel(QString::fromLatin1(text)), Dlu(x, y, w, 10));
    };
    auto edit = [this](int id, int x, int y, int w, int h, bool password = false) {
        auto* e = AddControl(id, new QLineEdit, Dlu(x, y, w, h));
        if (password)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    auto button = [this](int id, const char* text, int x, int y, int w, int h) {
        return AddControl(id, new QPushButton(QString::fromLatin1(text)), Dlu(x, y, w, h));
    };

    AddControl(IDC_DEVICE_GROUP, new QGroupBox(QStringLiteral("Device List")), Dlu(4, 153, 474, 299));
    label(IDC_DEVICE_ID_LABEL, "Device ID", 9, 167, 46);
    // Any character may be typed: an ID that is not letters and digits is refused with a message
    // when stored, never dropped silently while typing.
    edit(IDC_DEVICE_ID, 9, 187, 46, 14);
    label(IDC_DEVICE_NAME_LABEL, "Device Name", 64, 167, 50);
    edit(IDC_DEVICE_NAME, 64, 187, 46, 14);
    label(IDC_DATA_TYPE_LABEL, "Data Type", 119, 167, 50);
    m_dataTypeCombo = AddControl(IDC_DATA_TYPE, new QComboBox, Dlu(119, 187, 50, 14));
    label(IDC_SETUP_PW_LABEL, "Setup PW", 178, 167, 46);
    edit(IDC_SETUP_PW, 178, 187, 46, 14, true);
    label(IDC_QUERY_PW_LABEL, "Query PW", 233, 167, 46);
    edit(IDC_QUERY_PW, 233, 187, 46, 14, true);
    label(IDC_DEVICE_IP_LABEL, "Device IP Address", 288, 167, 69);
    edit(IDC_DEVICE_IP, 288, 187, 69, 14);
    label(IDC_DEVICE_PORT_LABEL, "Device Port", 366, 167, 46);
    edit(IDC_DEVICE_PORT, 366, 187, 46, 14);
    button(IDC_DEVICE_ADD, "Add", 432, 164, 41, 14);
    button(IDC_DEVICE_EDIT, "Edit", 432, 179, 41, 14);
    button(IDC_DEVICE_DELETE, "Delete", 432, 194, 41, 14);
    m_deviceList = AddControl(IDC_DEVICE_LIST, new QTableWidget, Dlu(9, 212, 464, 236));

    AddControl(IDC_CHANNEL_GROUP, new QGroupBox(QStringLiteral("Channel Setup")), Dlu(482, 153, 159, 299));
    label(IDC_SELECT_ID_LABEL, "Select ID :", 491, 168, 36);
    m_selectIdCombo = AddControl(IDC_SELECT_ID, MakeDropDown([this] { OnSelectIdDropDown(); }, false),
                                 Dlu(528, 167, 57, 14));
    button(IDC_CHANNEL_EDIT, "Edit", 591, 166, 41, 14);
    // The four headers are stacked closed, 14 units apart at 188, 202, 216 and 230. The lists get
    // provisional places below them, and LayoutChannelGroups sets the real one when a group is
    // opened.
    for (int g = 0; g < 4; ++g) {
        auto* header = button(kHeaderIds[g], HeaderText(false, g).c_str(), 491, 188 + 14 * g, 141, 14);
        header->setStyleSheet(QStringLiteral("text-align: left; padding-left: 4px;"));
        m_channelLists[g] = AddControl(kListIds[g], new CEditListCtrl, Dlu(491, 245 + 13 * g, 141, 13));
    }
    // The group boxes are siblings of the controls they frame, so they are sent to the bottom of
    // the stack to keep them from covering those controls.
    for (int id : {IDC_DEVICE_GROUP, IDC_CHANNEL_GROUP})
        Item(id)->lower();

    OnCommand(IDC_DEVICE_ADD, [this] { OnAddDevice(); });
    OnCommand(IDC_DEVICE_EDIT, [this] { OnEditDevice(); });
    OnCommand(IDC_DEVICE_DELETE, [this] { OnDeleteDevice(); });
    OnNotify(IDC_DEVICE_ID, plat::Notify::KillFocus, [this] { OnDeviceIdKillFocus(); });
    OnNotify(IDC_QUERY_PW, plat::Notify::KillFocus,
             [this] { OnPasswordKillFocus(IDC_QUERY_PW, "Device Enquiry Password is 6 number."); });
    OnNotify(IDC_SETUP_PW, plat::Notify::KillFocus,
             [this] { OnPasswordKillFocus(IDC_SETUP_PW, "Device Setup Password is 6 number."); });
    OnNotify(IDC_DEVICE_LIST, plat::Notify::SelChange, [this] { OnDeviceSelChange(); });
    // Passes Qt's selection signal on as the page's own notification, which leads to
    // OnDeviceSelChange. Since it starts from the list's signal, blocking that list's signals
    // silences it.
    connect(m_deviceList, &QTableWidget::itemSelectionChanged, this,
            [this] { Fire(IDC_DEVICE_LIST, plat::Notify::SelChange); });
    OnNotify(IDC_SELECT_ID, plat::Notify::SelChange, [this] { OnSelectIdChange(); });
    OnCommand(IDC_CHANNEL_EDIT, [this] { OnChannelEdit(); });
    for (int g = 0; g < 4; ++g)
        OnCommand(kHeaderIds[g], [this, g] { OnChannelHeader(g); });
}

bool CCDirectModeConfigDlg::OnInitDialog() {
    m_testBusy = false;
    m_initWidth = width();
    m_initHeight = height();

    // Six is also the length OnDeviceIdKillFocus pads to and OnPasswordKillFocus asks for.
    for (int id : {IDC_DEVICE_ID, IDC_QUERY_PW, IDC_SETUP_PW})
        ItemAs<QLineEdit>(id)->setMaxLength(6);

    SetupDeviceList();
    SetupChannelLists();

    m_dataTypeCombo->clear();
    m_dataTypeCombo->addItem(QStringLiteral("WIFI"));
    m_listenProtocolCombo->clear();
    m_listenProtocolCombo->addItem(QStringLiteral("UDP"));
    m_listenProtocolCombo->addItem(QStringLiteral("TCP"));

    // Hidden until a header opens the group, and disabled until a logger is chosen: two separate
    // conditions, kept by LayoutChannelGroups and OnSelectIdChange.
    for (int g = 0; g < 4; ++g) {
        ShowItem(kListIds[g], false);
        EnableItem(kListIds[g], false);
    }

    InitLinkControls();
    SetDeviceBookFile(m_folder.First, "addressbook.xml");
    SetChannelBookFile(m_folder.First, "devicDataInfo.xml");
    // The other pages read the books before this page is first shown: the live view's listing,
    // rebuilt at start, would otherwise drop every stored device choice as unknown.
    LoadDeviceBook();
    LoadChannelBook();
    InitMailControls();

    m_dataTypeCombo->setCurrentIndex(0);
    EnableItem(IDC_DATA_TYPE, false);
    ShowLinkModeControls();

    // The layout that every later resize scales from.
    m_baseRects.clear();
    // Only direct children with an ID are recorded, so a control added after this point, or one
    // without an ID, is not scaled when the page is resized.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (IdOf(child) >= 0)
            m_baseRects.emplace_back(child, child->geometry());
    for (int g = 0; g < 4; ++g)
        m_headerRects[g] = ItemRect(kHeaderIds[g]);
    m_channelGroupRect = ItemRect(IDC_CHANNEL_GROUP);

    StartAlarmThread();
    // Set last: until then resizeEvent and showEvent leave early, because the base rectangles and
    // the lists are not ready.
    m_initialised = true;
    return true;
}

void CCDirectModeConfigDlg::SetupDeviceList() {
    const int w = m_deviceList->width();
    m_deviceList->clear();
    m_deviceList->setColumnCount(7);
    m_deviceList->setRowCount(0);
    const char* headings[7] = {"Device ID", "Device name",       "Data Type",  "Setup PW",
                               "Query PW",  "Device IP Address", "Device Port"};
    // The widths add up to about 1.2 times the list's own, so the last columns are reached by
    // scrolling: a width of 480 gives 60, 80, 60, 80, 80, 120 and 96, in all 576.
    const int widths[7] = {w / 8, w / 6, w / 8, w / 6, w / 6, w / 4, w / 5};
    for (int c = 0; c < 7; ++c) {
        auto* header = new QTableWidgetItem(QString::fromLatin1(headings[c]));
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_deviceList->setHorizontalHeaderItem(c, header);
        m_deviceList->setColumnWidth(c, widths[c]);
    }
    // Whole rows must be selected, since OnDeviceSelChange asks the selection model for selected
    // rows, and a row counts there only when all its columns are selected.
    m_deviceList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_deviceList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_deviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_deviceList->setShowGrid(true);
    m_deviceList->verticalHeader()->setVisible(false);
    m_deviceList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_deviceList->horizontalHeader()->setSectionsMovable(true);
    m_deviceList->horizontalHeader()->setHighlightSections(false);
}

void CCDirectModeConfigDlg::SetupChannelLists() {
    for (int g = 0; g < 4; ++g) {
        CEditListCtrl* list = m_channelLists[g];
        const int w = list->width();
        list->setRowCount(0);
        list->setColumnCount(0);
        list->InsertColumn(0, "Channel No.", w / 2 + 20);
        list->InsertColumn(1, "Channel Name", w / 2 + 18);
        // The code column cannot be typed in, because OnChannelEdit derives the code from the row
        // number and not from this cell.
        list->MarkColumnReadOnly(0);
        list->SetValidChars(1, "");
        list->SetLabelEditing(true);
        list->setShowGrid(true);
        list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        // Each name starts as its own code, so row 4 of the digital list shows D04 in both
        // columns.
        for (int r = 0; r < kGroups[g].count; ++r) {
            const std::string code = Code(kGroups[g].letter, r + 1);
            list->InsertItem(r, code);
            list->SetItemText(r, 1, code);
        }
    }
}

void CCDirectModeConfigDlg::showEvent(QShowEvent* event) {
    plat::Dialog::showEvent(event);
    if (m_initialised)
        RefreshDeviceList();
}

void CCDirectModeConfigDlg::resizeEvent(QResizeEvent* event) {
    plat::Dialog::resizeEvent(event);
    if (!m_initialised || m_initWidth <= 0 || m_initHeight <= 0)
        return;
    // Scaled from the layout at initialisation, so repeated resizes do not compound.
    const float fx = static_cast<float>(width()) / static_cast<float>(m_initWidth);
    const float fy = static_cast<float>(height()) / static_cast<float>(m_initHeight);
    // The far edges are scaled from x plus width, not from QRect::right(), which is one less.
    // Controls that touch therefore still touch: left 100 and width 50 at a factor of 1.5 give 150
    // to 225, and a neighbour starting at 150 also lands on 225.
    for (const auto& [child, r] : m_baseRects) {
        const int left = static_cast<int>(static_cast<float>(r.left()) * fx);
        const int top = static_cast<int>(static_cast<float>(r.top()) * fy);
        const int right = static_cast<int>(static_cast<float>(r.x() + r.width()) * fx);
        const int bottom = static_cast<int>(static_cast<float>(r.y() + r.height()) * fy);
        child->setGeometry(QRect(left, top, right - left, bottom - top));
    }
    for (int g = 0; g < 4; ++g)
        m_headerRects[g] = ItemRect(kHeaderIds[g]);
    m_channelGroupRect = ItemRect(IDC_CHANNEL_GROUP);
    // Once a header has been clicked, the scaled base positions no longer fit the open group, so
    // the accordion is laid out again over them.
    if (m_accordionUsed)
        LayoutChannelGroups();
}

// ---------------------------------------------------------------- device list

std::string CCDirectModeConfigDlg::MaskedPassword(const std::string& password) {
    // A password of six characters shows as six stars, so its length stays visible; one that could
    // not be opened shows the mark instead.
    return IsUnopenedPassword(password) ? kUnopenedMark : std::string(password.size(), '*');
}

void CCDirectModeConfigDlg::RefreshDeviceList() {
    LoadDeviceBook();
    LoadChannelBook();
    // A row the list cannot show or no frame can match is named once, not at every showing (nor
    // again when another row moves it).
    std::vector<DeviceBookRowProblem> rowProblems = DeviceBookRowProblems();
    auto same = [](std::vector<DeviceBookRowProblem> a, std::vector<DeviceBookRowProblem> b) {
        for (auto* list : {&a, &b})
            for (DeviceBookRowProblem& p : *list)
                p.row = 0;
        return a == b;
    };
    if (!rowProblems.empty() && !same(rowProblems, m_bookRowProblems))
        plat::MessageBoxAsync(DeviceBookRowProblemText(rowProblems), std::string(),
                              plat::MB_OK | plat::MB_ICONWARNING);
    // Stored even when empty: a problem that was cured and comes back is then named again.
    m_bookRowProblems = std::move(rowProblems);
    const DeviceBook book = CopyDeviceBook();
    const plat::TextEncoding encoding = DeviceBookEncoding();
    // The fields hold texts of the file: they are shown and typed in its encoding.
    for (int id : kDeviceFieldIds)
        SetItemEncoding(id, encoding);
    // Rebuilding the rows is not a choice of the user: the fields keep what they hold.
    QSignalBlocker block(m_deviceList);
    m_deviceList->clearSelection();
    m_deviceList->setRowCount(0);
    m_deviceList->setRowCount(static_cast<int>(book.Count()));
    for (std::size_t i = 0; i < book.Count(); ++i) {
        // In the order of the headings in SetupDeviceList. The rows follow the book, and
        // OnDeviceSelChange uses a row number as a book index, so sorting or filtering rows here
        // would select the wrong device.
        const std::string values[7] = {book.Id[i],
                                       book.Name[i],
                                       book.DataType[i],
                                       MaskedPassword(book.SetupPassword[i]),
                                       MaskedPassword(book.EnquiryPassword[i]),
                                       book.DeviceIp[i],
                                       book.DevicePort[i]};
        for (int c = 0; c < 7; ++c) {
            auto* cell = new QTableWidgetItem;
            plat::SetCellBytes(*cell, values[c], encoding);
            m_deviceList->setItem(static_cast<int>(i), c, cell);
        }
    }
}

void CCDirectModeConfigDlg::UpdateDeviceFields(bool fromControls) {
    struct Field {
        int id;
        std::string* value;
    };
    const Field fields[6] = {{IDC_DEVICE_ID, &m_deviceId},     {IDC_DEVICE_NAME, &m_deviceName},
                             {IDC_SETUP_PW, &m_setupPassword}, {IDC_QUERY_PW, &m_enquiryPassword},
                             {IDC_DEVICE_IP, &m_deviceIp},     {IDC_DEVICE_PORT, &m_devicePort}};
    for (const Field& f : fields) {
        if (fromControls)
            *f.value = GetItemText(f.id);
        else
            SetItemText(f.id, *f.value);
    }
    // The kept passwords go only to the device they came from. If another ID has been typed, an
    // empty password stays empty and CheckDeviceFields refuses it.
    if (fromControls && m_deviceId == m_unopenedId) {
        // A password that could not be opened and was not typed again stays as stored.
        if (m_setupPassword.empty())
            m_setupPassword = m_unopenedSetup;
        if (m_enquiryPassword.empty())
            m_enquiryPassword = m_unopenedEnquiry;
    }
    if (fromControls)
        m_dataType = GetItemText(IDC_DATA_TYPE);
    else
        SetItemText(IDC_DATA_TYPE, m_dataType);
}

// Returns the message for the first rule that fails, or an empty text when all pass. A password
// put back unopened by UpdateDeviceFields counts as filled in, so it need not be typed again to
// pass.
std::string CCDirectModeConfigDlg::CheckDeviceFields(const DeviceFields& f, int linkMode) {
    if (f.id.empty())
        return "Please fill in ID.";
    if (!IsLoggerId(f.id))
        return "Device ID may hold letters and digits only.";
    if (f.name.empty())
        return "Please fill in Device Name.";
    if (f.dataType.empty())
        return "Please fill in Device Data Type.";
    if (f.setupPassword.empty())
        return "Please fill in Setup Password.";
    if (f.enquiryPassword.empty())
        return "Please fill in Query Password.";
    // Address and port are required in link mode 1 only; in other modes they may be left empty.
    if (linkMode == 1) {
        if (f.ip.empty())
            return "Please fill in Device IP Address.";
        if (f.port.empty())
            return "Please fill in Device Port.";
    }
    return {};
}

// Reads the controls into the members before checking, so after a result of true the callers can
// store the members as they stand.
bool CCDirectModeConfigDlg::ValidateDeviceFields() {
    UpdateDeviceFields(true);
    const std::string failure = CheckDeviceFields(
        {m_deviceId, m_deviceName, m_dataType, m_setupPassword, m_enquiryPassword, m_deviceIp, m_devicePort},
        g_Settings.LinkMode);
    if (failure.empty())
        return true;
    plat::MessageBox(this, failure);
    return false;
}

void CCDirectModeConfigDlg::OnAddDevice() {
    if (!ValidateDeviceFields())
        return;
    if (AddDeviceBookEntry(m_deviceId, m_deviceName, m_dataType, m_setupPassword, m_enquiryPassword,
                           m_deviceIp, m_devicePort)) {
        // The channel book gets its entry only once the device is stored, so a refused device
        // leaves no channel names behind.
        AddChannelBookEntry(m_deviceId);
        RefreshDeviceList();
    } else if (!DeviceBookHasId(m_deviceId)) {
        // The ID test has its own message; anything else would fail silently. A file that does
        // not read is never replaced: the person learns which file and why.
        const std::string problem = DeviceBookReadProblem();
        plat::MessageBox(this, problem.empty()
                                   ? std::string("The device could not be stored in the address book.")
                                   : "The device could not be stored: the address book " + problem +
                                         ". The file was left as it is.");
    }
}

void CCDirectModeConfigDlg::OnEditDevice() {
    if (!ValidateDeviceFields())
        return;
    if (ModifyDeviceBookEntry(m_deviceId, m_deviceName, m_dataType, m_setupPassword, m_enquiryPassword,
                              m_deviceIp, m_devicePort)) {
        // Both passwords must be replaced before the ID is let go. With only the setup password
        // typed, the enquiry one is still the unopened text, and the ID stays so that an empty
        // field is filled from it again.
        if (m_deviceId == m_unopenedId && !IsUnopenedPassword(m_setupPassword) &&
            !IsUnopenedPassword(m_enquiryPassword))
            m_unopenedId.clear(); // typed again: nothing is kept aside any more
        RefreshDeviceList();
    } else if (DeviceBookHasId(m_deviceId))
        plat::MessageBox(this, "The device could not be changed; nothing was stored.");
}

void CCDirectModeConfigDlg::OnDeleteDevice() {
    UpdateDeviceFields(true);
    if (m_deviceId.empty()) {
        plat::MessageBox(this, "Please fill in ID.");
        return;
    }
    if (DeleteDeviceBookEntry(m_deviceId, m_deviceName, m_dataType, m_setupPassword, m_enquiryPassword,
                              m_deviceIp, m_devicePort)) {
        DeleteChannelBookEntry(m_deviceId);
        RefreshDeviceList();
    }
}

void CCDirectModeConfigDlg::OnDeviceSelChange() {
    const auto rows = m_deviceList->selectionModel()->selectedRows();
    int row = -1;
    // Takes the lowest selected row, or -1 with none. The row is then checked against a fresh copy
    // of the book, which may have become shorter since the list was filled; without a match the
    // fields are emptied.
    for (const auto& index : rows)
        if (row < 0 || index.row() < row)
            row = index.row();
    const DeviceBook book = CopyDeviceBook();
    if (row < 0 || static_cast<std::size_t>(row) >= book.Count()) {
        m_deviceId.clear();
        m_deviceName.clear();
        m_dataType.clear();
        m_setupPassword.clear();
        m_enquiryPassword.clear();
        m_deviceIp.clear();
        m_devicePort.clear();
    } else {
        const auto i = static_cast<std::size_t>(row);
        m_deviceId = book.Id[i];
        m_deviceName = book.Name[i];
        m_dataType = book.DataType[i];
        m_setupPassword = book.SetupPassword[i];
        m_enquiryPassword = book.EnquiryPassword[i];
        m_deviceIp = book.DeviceIp[i];
        m_devicePort = book.DevicePort[i];
    }
    // The fields never show a sealed text: what could not be opened is kept aside, and stays
    // in the file as it is until new passwords are typed.
    m_unopenedId.clear();
    m_unopenedSetup.clear();
    m_unopenedEnquiry.clear();
    // Noted before the exchanges below, which empty the members and would make the same test fail
    // when the message is due.
    const bool unopened = IsUnopenedPassword(m_setupPassword) || IsUnopenedPassword(m_enquiryPassword);
    if (unopened) {
        m_unopenedId = m_deviceId;
        if (IsUnopenedPassword(m_setupPassword))
            m_unopenedSetup = std::exchange(m_setupPassword, std::string());
        if (IsUnopenedPassword(m_enquiryPassword))
            m_unopenedEnquiry = std::exchange(m_enquiryPassword, std::string());
    }
    m_dataTypeCombo->setCurrentIndex(0);
    m_dataType = GetItemText(IDC_DATA_TYPE);
    UpdateDeviceFields(false);
    if (unopened)
        plat::MessageBox(this, UnopenedPasswordText(m_deviceId));
}

std::string CCDirectModeConfigDlg::UnopenedPasswordText(const std::string& deviceId) {
    return "The stored passwords of device " + deviceId +
           " could not be opened with this user's key (the address book was written by another user "
           "or on another machine). Type the Setup PW and Query PW again and press Edit; until then "
           "Corvane sends nothing to this device.";
}

void CCDirectModeConfigDlg::OnDeviceIdKillFocus() {
    std::string id = GetItemText(IDC_DEVICE_ID);
    // Short IDs are padded on the left: "42" becomes "000042". An empty field stays empty, so that
    // the missing ID is reported and not turned into zeros.
    if (!id.empty() && id.size() < 6) {
        id.insert(0, 6 - id.size(), '0');
        SetItemText(IDC_DEVICE_ID, id);
    }
}

void CCDirectModeConfigDlg::OnPasswordKillFocus(int id, const char* message) {
    const std::string text = GetItemText(id);
    // An empty field is accepted, as after choosing a device whose passwords could not be opened.
    // The text is cleared before the box opens, so another loss of focus finds nothing to complain
    // about.
    if (!text.empty() && text.size() != 6) {
        SetItemText(id, "");
        plat::MessageBox(this, message);
    }
}

// ---------------------------------------------------------------- channel names

std::string CCDirectModeConfigDlg::BuildChannelNameList(char letter, const std::vector<std::string>& names) {
    std::string list;
    // The names Inlet and Tank with letter A give "A01:Inlet;A02:Tank;". An empty name still
    // writes its code, as in "D03:;", and so keeps its place when read back.
    for (std::size_t r = 0; r < names.size(); ++r)
        list += Code(letter, static_cast<int>(r + 1)) + ":" + names[r] + ";";
    return list;
}

// Reads what BuildChannelNameList writes, looking for the codes in number order wherever they
// stand. A code that is absent adds nothing, so the result may be shorter than count, and position
// r then need not belong to code r + 1.
std::vector<std::string> CCDirectModeConfigDlg::ParseChannelNameList(const std::string& list, char letter,
                                                                     int count) {
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n) {
        const std::string key = Code(letter, n) + ":";
        // An entry starts the list or follows the ";" of the one before.
        std::size_t at = 0;
        // In "A01:xA02:y;A02:z;" the search for A02 first hits position 5, where an x precedes it,
        // goes on from 6 and stops at 11, after the separator; the name is z.
        while ((at = list.find(key, at)) != std::string::npos && at != 0 && list[at - 1] != ';')
            ++at;
        if (at == std::string::npos)
            continue;
        const std::size_t begin = at + key.size();
        const std::size_t end = list.find(';', begin);
        names.push_back(list.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    }
    return names;
}

void CCDirectModeConfigDlg::OnSelectIdDropDown() {
    const ChannelBook book = CopyChannelBook();
    m_selectIdCombo->clear();
    for (const auto& id : book.Id)
        plat::AddComboBytes(*m_selectIdCombo, id, ChannelBookEncoding());
    // Qt selects the first item added to an empty combo; removing that selection makes the user's
    // choice a real change. The lists stay disabled until then.
    m_selectIdCombo->setCurrentIndex(-1);
    EnableItem(IDC_CHANNEL_EDIT, false);
    for (int g = 0; g < 4; ++g)
        EnableItem(kListIds[g], false);
}

void CCDirectModeConfigDlg::OnSelectIdChange() {
    Guarded<std::vector<std::string>>* nameLists[4] = {&g_AnalogNameList, &g_DigitalNameList,
                                                       &g_PulseNameList, &g_RelayNameList};
    // Cleared before the ID is tested, so that an empty selection leaves no names of the previous
    // logger in the shared lists.
    for (auto* list : nameLists)
        list->With([](std::vector<std::string>& v) { v.clear(); });
    const std::string id = GetItemText(IDC_SELECT_ID);
    if (id.empty())
        return;
    EnableItem(IDC_CHANNEL_EDIT, true);
    for (int g = 0; g < 4; ++g)
        EnableItem(kListIds[g], true);
    // The selection has to come first: the next call returns the names of the selected entry.
    SelectChannelBookEntry(id);
    const DeviceChannelNames names = GetSelectedChannelNames();
    const std::string* lists[4] = {&names.AnalogNames, &names.DigitalNames, &names.PulseNames,
                                   &names.RelayNames};
    for (int g = 0; g < 4; ++g) {
        const auto found = ParseChannelNameList(*lists[g], kGroups[g].letter, kGroups[g].count);
        nameLists[g]->With([&](std::vector<std::string>& v) { v = found; });
        CEditListCtrl* list = m_channelLists[g];
        list->SetTextEncoding(ChannelBookEncoding());
        // Names found fill the rows from the top; rows beyond them show their code, the name a
        // new logger starts with, rather than the previous logger's names.
        for (int r = 0; r < list->GetItemCount(); ++r)
            list->SetItemText(r, 1,
                              static_cast<std::size_t>(r) < found.size() ? found[static_cast<std::size_t>(r)]
                                                                         : Code(kGroups[g].letter, r + 1));
    }
}

void CCDirectModeConfigDlg::OnChannelEdit() {
    std::vector<std::string> names[4];
    for (int g = 0; g < 4; ++g) {
        CEditListCtrl* list = m_channelLists[g];
        if (list->IsEditing()) {
            // A click on the button ends an open edit first, keeping what was typed.
            if (list->CellEdit())
                list->CellEdit()->Finish();
        }
        for (int r = 0; r < list->GetItemCount(); ++r)
            names[g].push_back(list->GetItemText(r, 1));
    }
    // Only analog names must be filled; the other groups may hold empty ones. These checks come
    // before the store, so a refusal changes nothing in the book.
    for (const auto& name : names[0]) {
        if (name.empty()) {
            plat::MessageBox(this, "Analog channel names cannot be empty; nothing was stored.");
            return;
        }
    }
    // These characters separate the parts of the stored list. A name like "Tank;1" would be
    // written as "A01:Tank;1;" and read back as "Tank".
    for (const auto& group : names) {
        for (const auto& name : group) {
            if (name.find_first_of(";:") != std::string::npos) {
                plat::MessageBox(this, "A channel name cannot hold \";\" or \":\"; nothing was stored.");
                return;
            }
        }
    }
    DeviceChannelNames entry;
    entry.DeviceId = GetItemText(IDC_SELECT_ID);
    entry.AnalogNames = BuildChannelNameList('A', names[0]);
    entry.DigitalNames = BuildChannelNameList('D', names[1]);
    entry.PulseNames = BuildChannelNameList('P', names[2]);
    entry.RelayNames = BuildChannelNameList('O', names[3]);
    if (!ModifyChannelBookEntry(entry) && ChannelBookHasId(entry.DeviceId))
        plat::MessageBox(this, "The channel names could not be stored.");
}

// The part of the group box left for headers and list, below the ID selector. QRect's two-point
// form takes inclusive corners, hence the -1: a box at x 600 with width 200 and a scale of 1 gives
// 610 to 789, a width of 180.
QRect CCDirectModeConfigDlg::ChannelSetupArea() const {
    const QRect& g = m_channelGroupRect;
    const int dx = static_cast<int>(10 * plat::g_LayoutScaleX);
    const int top = static_cast<int>(70 * plat::g_LayoutScaleY);
    const int bottom = static_cast<int>(5 * plat::g_LayoutScaleY);
    return QRect(QPoint(g.left() + dx, g.top() + top),
                 QPoint(g.x() + g.width() - dx - 1, g.y() + g.height() - bottom - 1));
}

// A click on a closed header opens its group and thereby closes any other, as m_openGroup holds
// one index; a click on the open one sets -1, all closed.
void CCDirectModeConfigDlg::OnChannelHeader(int index) {
    const bool closed = GetItemText(kHeaderIds[index]).find('+') != std::string::npos;
    m_openGroup = closed ? index : -1;
    m_accordionUsed = true;
    LayoutChannelGroups();
}

// Headers up to the open one are stacked from the top, the rest from the bottom, and the list
// fills the gap. With area top 100, height 300, header height 20 and group 1 open, headers stand
// at 100, 120, 360 and 380 and the list runs from 140 to 360.
void CCDirectModeConfigDlg::LayoutChannelGroups() {
    const QRect area = ChannelSetupArea();
    const int h = m_headerRects[0].height();
    const int left = area.left();
    const int width = area.width();
    const int areaBottom = area.y() + area.height();
    for (int g = 0; g < 4; ++g) {
        SetItemText(kHeaderIds[g], HeaderText(g == m_openGroup, g));
        ShowItem(kListIds[g], g == m_openGroup);
    }
    if (m_openGroup < 0) {
        for (int g = 0; g < 4; ++g)
            MoveItem(kHeaderIds[g], QRect(left, area.top() + g * h, width, h));
        return;
    }
    for (int g = 0; g <= m_openGroup; ++g)
        MoveItem(kHeaderIds[g], QRect(left, area.top() + g * h, width, h));
    for (int g = m_openGroup + 1; g < 4; ++g)
        MoveItem(kHeaderIds[g], QRect(left, areaBottom - (4 - g) * h, width, h));
    const int listTop = area.top() + (m_openGroup + 1) * h;
    const int listBottom = areaBottom - (3 - m_openGroup) * h;
    // In a page too low for all headers the gap would be negative, so the list height stops at
    // zero.
    MoveItem(kListIds[m_openGroup], QRect(left, listTop, width, std::max(0, listBottom - listTop)));
}
