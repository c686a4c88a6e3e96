/*
 * Edits the chart settings of one profile: grouping, subject, colours, interval, drawing style and
 * eight lines. With grouping 0 the subject is a logger and the lines are its channels; with
 * grouping 1 the subject is a channel and the lines are loggers. m_values holds the set on show
 * and m_stored keeps a set for each grouping while the user switches. OnInitDialog loads from the
 * folder of m_profile, the handlers change m_values, and only OnOK writes files, after checking
 * what was typed.
 */
#include "client/charts/CChartProSetDlg.h"

#include "client/book/AddressBook.h"
#include "client/charts/ChartGraphicsFiles.h"
#include "client/charts/DefaultLineColours.h"
#include "client/charts/ReadChartIni.h"
#include "client/records/ClientGlobals.h"
#include "client/settings/Settings.h"
#include "client/widgets/CColourButton.h"
#include "client/widgets/CDropDownCombo.h"
#include "platform/gdi/Resources.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QLabel>
#include <QLineEdit>

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {

constexpr plat::COLORREF White = plat::RGB(255, 255, 255);

// Pads the number to two digits, so Code('A', 3) gives "A03". The channel codes made here are
// three characters long, which the cuts to three characters elsewhere in the dialog depend on.
std::string Code(char letter, int number) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%02d", letter, number);
    return code;
}

// A whole number of seconds, at least 1: the time axis divides by it.
bool IsInterval(const std::string& text) {
    // Nine digits at most keep the value at 999999999 or below, which fits an int, so stoi cannot
    // throw. A text such as "000" passes the digit test and is refused by the comparison with 0.
    if (text.empty() || text.size() > 9)
        return false;
    for (unsigned char c : text)
        if (!std::isdigit(c))
            return false;
    return std::stoi(text) > 0;
}

void SetItems(QComboBox* box, const std::vector<std::string>& items) {
    // The text is saved first because clearing the box and changing its index wipe the edit field.
    // Adding to an empty box makes its first entry current, so the index goes back to -1 before
    // the text is restored.
    const QString text = box->currentText();
    box->clear();
    for (const std::string& item : items)
        box->addItem(QString::fromStdString(item));
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->setEditText(text);
}

} // namespace

CChartProSetDlg::Values::Values() : systemColour(White), lineColours(DefaultLineColours) {}

CChartProSetDlg::CChartProSetDlg(QWidget* parent) : plat::Dialog(parent) {
    setWindowTitle(QStringLiteral("Corvane"));
    // The font has to be set before the first Dlu call, since Dlu converts dialog units with
    // font(); a later change would leave the controls sized for another font.
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    setFont(font);

    auto label = [this](const char* text, QRect r) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setGeometry(r);
    };
    label("Chart  Mode", Dlu(10, 11, 50, 10));
    AddControl(IDC_SAME_ID, new plat::ImageButton(QStringLiteral("The Same ID")), Dlu(65, 8, 74, 16));
    AddControl(IDC_SAME_CHANNEL, new plat::ImageButton(QStringLiteral("The Same Channel")),
               Dlu(143, 8, 74, 16));
    AddControl(IDC_SUBJECT_LABEL, new QLabel, Dlu(10, 32, 70, 10));
    m_subjectBox = AddControl(IDC_SUBJECT, new CDropDownCombo([this] { FillSubjectList(); }, true),
                              Dlu(85, 30, 132, 14));
    label("Text Color", Dlu(10, 52, 50, 10));
    AddControl(IDC_TEXT_COLOUR, new CColourButton, Dlu(85, 50, 30, 13));
    label("Data Interval (s)", Dlu(125, 52, 60, 10));
    AddControl(IDC_INTERVAL, new QLineEdit, Dlu(187, 50, 30, 13));
    label("Chart Style", Dlu(10, 73, 50, 10));
    AddControl(IDC_STYLE_LINE, new plat::ImageButton(QStringLiteral("Line")), Dlu(65, 69, 48, 18));
    AddControl(IDC_STYLE_CURVE, new plat::ImageButton(QStringLiteral("Curve")), Dlu(117, 69, 48, 18));
    AddControl(IDC_STYLE_BAR, new plat::ImageButton(QStringLiteral("Bar")), Dlu(169, 69, 48, 18));
    AddControl(IDC_LINES_TITLE, new QLabel, Dlu(85, 95, 100, 10));
    label("Line Color", Dlu(187, 95, 50, 10));
    for (int n = 0; n < 8; ++n) {
        // Rows are 17 units apart. The last one starts at 108 + 7 * 17 = 227 and its box ends at
        // 241, just above the OK and Cancel buttons at 250.
        const int y = 108 + n * 17;
        label(("Chart Channel " + std::to_string(n + 1)).c_str(), Dlu(10, y + 2, 70, 10));
        auto* box = new CDropDownCombo([this, n] { FillLineList(n); }, true);
        // Enter takes a typed text only when the list holds it; OK checks any other.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The eight box IDs are counted up from IDC_LINE1, so the seven IDs after it must stay
        // reserved for them; the colour buttons take theirs from LineColourIds.
        m_lineBoxes[static_cast<std::size_t>(n)] = AddControl(IDC_LINE1 + n, box, Dlu(85, y, 96, 14));
        AddControl(LineColourIds[static_cast<std::size_t>(n)], new CColourButton, Dlu(187, y, 30, 13));
        OnNotify(IDC_LINE1 + n, plat::Notify::SelChange, [this, n] { OnLineChosen(n); });
        OnCommand(LineColourIds[static_cast<std::size_t>(n)], [this, n] {
            OnColour(LineColourIds[static_cast<std::size_t>(n)],
                     m_values.lineColours[static_cast<std::size_t>(n)]);
        });
    }
    AddControl(plat::IDOK, new plat::ImageButton(QStringLiteral("OK")), Dlu(115, 250, 48, 16));
    AddControl(plat::IDCANCEL, new plat::ImageButton(QStringLiteral("Cancel")), Dlu(169, 250, 48, 16));
    const QRect size = Dlu(0, 0, 228, 274);
    resize(size.width(), size.height());

    OnCommand(IDC_SAME_ID, [this] { OnGrouping(0); });
    OnCommand(IDC_SAME_CHANNEL, [this] { OnGrouping(1); });
    // The style numbers are 0 line, 1 bar and 2 curve, which is not the order of the buttons from
    // left to right.
    OnCommand(IDC_STYLE_LINE, [this] { OnStyle(0); });
    OnCommand(IDC_STYLE_BAR, [this] { OnStyle(1); });
    OnCommand(IDC_STYLE_CURVE, [this] { OnStyle(2); });
    OnCommand(IDC_TEXT_COLOUR, [this] { OnColour(IDC_TEXT_COLOUR, m_values.systemColour); });
    OnNotify(IDC_SUBJECT, plat::Notify::SelChange, [this] { OnSubjectChosen(); });
    OnCommand(plat::IDOK, [this] { OnOK(); });
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
}

QRect CChartProSetDlg::Dlu(int x, int y, int w, int h) const {
    return plat::DialogUnitsToPixels(font(), x, y, w, h);
}

int CChartProSetDlg::ShownImage(int id) const {
    auto it = m_shown.find(id);
    return it == m_shown.end() ? 0 : it->second;
}

void CChartProSetDlg::SetImage(int id, int resource) {
    m_shown[id] = resource;
    if (auto* b = ItemAs<plat::ImageButton>(id))
        b->SetImages(plat::LoadBitmapResource(resource), QImage(), Qt::white);
}

void CChartProSetDlg::Message(const std::string& text) {
    plat::MessageBox(this, text, "Corvane", plat::MB_OK);
}

bool CChartProSetDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("Corvane"));
    SetBackground(QColor(240, 240, 240));
    auto setButton = [this](int id, int normal, int hover) {
        if (auto* b = ItemAs<plat::ImageButton>(id))
            b->SetImages(plat::LoadBitmapResource(normal), plat::LoadBitmapResource(hover),
                         QColor(0, 255, 0));
    };
    setButton(plat::IDOK, 245, 238);
    setButton(plat::IDCANCEL, 243, 244);
    // Loading comes first because it sets m_grouping, which ShowGrouping and the test below read.
    // It may also fill the interval box, which is emptied again for grouping 0.
    LoadSettings();
    ShowGrouping();
    // The interval belongs to the same-channel grouping alone; OnOK does not check it for the
    // other one.
    if (m_grouping == 0) {
        SetItemText(IDC_INTERVAL, "");
        EnableItem(IDC_INTERVAL, false);
    } else {
        EnableItem(IDC_INTERVAL, true);
    }
    ShowValues();
    return true;
}

void CChartProSetDlg::LoadSettings() {
    // Without a folder nothing has been saved for this profile, so the dialog opens with the
    // values it already holds.
    if (!plat::DirectoryExists(GraphicsFolderPath(m_profile)))
        return;
    const ChartGraphicsConfig config = ReadChartGraphicsConfig(m_profile);
    m_grouping = config.grouping;
    m_values.drawStyle = config.drawStyle;
    m_values.subject = config.subject;
    // The profile's configuration names the subject last saved; the colours, lines and interval
    // come from that subject's own file.
    TakeSubjectFile(config.subject, true);
}

// The colours and lines of a subject's file, where it has them; with the interval on open.
void CChartProSetDlg::TakeSubjectFile(const std::string& subject, bool withInterval) {
    ChartSubjectFile file;
    const bool found = ReadChartSubjectFile(m_profile, subject, file);
    // A missing file or an empty entry gives 20 seconds. When a subject is picked later the flag
    // is false and the interval in the box stays.
    if (withInterval)
        SetItemText(IDC_INTERVAL, found && !file.interval.empty() ? file.interval : "20");
    if (!found)
        return;
    if (!file.system.empty())
        m_values.systemColour = ParseColourText(file.system);
    for (std::size_t n = 0; n < 8; ++n) {
        // A line without a code keeps its present colour too, whatever colour the file has for it.
        if (file.lines[n].empty())
            continue;
        m_values.lines[n] = file.lines[n];
        m_values.lineColours[n] = ParseColourText(file.colours[n]);
    }
}

void CChartProSetDlg::ShowGrouping() {
    const bool sameId = m_grouping == 0;
    SetImage(IDC_SAME_ID, sameId ? 411 : 412);
    SetImage(IDC_SAME_CHANNEL, sameId ? 410 : 413);
    SetItemText(IDC_SUBJECT_LABEL, sameId ? "Device ID & Name" : "Channel No.& Name");
    SetItemText(IDC_LINES_TITLE, sameId ? "Channel No." : "Device ID & Name");
}

void CChartProSetDlg::ShowStyle() {
    const int style = m_values.drawStyle;
    SetImage(IDC_STYLE_LINE, style == 0 ? 446 : 443);
    SetImage(IDC_STYLE_BAR, style == 1 ? 444 : 445);
    SetImage(IDC_STYLE_CURVE, style == 2 ? 497 : 496);
}

void CChartProSetDlg::ShowValues() {
    ShowStyle();
    m_subjectBox->setEditText(QString::fromStdString(m_values.subject));
    if (auto* b = ItemAs<CColourButton>(IDC_TEXT_COLOUR))
        b->SetColour(m_values.systemColour);
    for (std::size_t n = 0; n < 8; ++n) {
        m_lineBoxes[n]->setEditText(QString::fromStdString(m_values.lines[n]));
        if (auto* b = ItemAs<CColourButton>(LineColourIds[n]))
            b->SetColour(m_values.lineColours[n]);
    }
}

void CChartProSetDlg::OnGrouping(int grouping) {
    // The grouping on show keeps what is loaded; another one is swapped in with its own set.
    if (grouping != m_grouping) {
        // Edits made under one grouping survive a look at the other: going from 0 to 1 puts them
        // in m_stored[0], and going back fetches them from there.
        m_stored[static_cast<std::size_t>(m_grouping)] = m_values;
        m_grouping = grouping;
        m_values = m_stored[static_cast<std::size_t>(grouping)];
    }
    // The interval is not part of the stored sets. With 45 typed, switching to the same-ID
    // grouping empties the box, and switching back fills in 20.
    if (grouping == 0) {
        SetItemText(IDC_INTERVAL, "");
        EnableItem(IDC_INTERVAL, false);
    } else {
        EnableItem(IDC_INTERVAL, true);
        if (GetItemText(IDC_INTERVAL).empty())
            SetItemText(IDC_INTERVAL, "20");
    }
    ShowGrouping();
    ShowValues();
}

void CChartProSetDlg::OnStyle(int style) {
    m_values.drawStyle = style;
    ShowStyle();
}

// The colour is a reference into m_values, so the choice is stored straight away in the set on
// show. Closing the prompt without a choice changes neither the value nor the button.
void CChartProSetDlg::OnColour(int id, plat::COLORREF& colour) {
    if (auto chosen = plat::Prompts().ChooseColor(this, plat::ToQColor(colour))) {
        colour = plat::ToColorRef(*chosen);
        if (auto* b = ItemAs<CColourButton>(id))
            b->SetColour(colour);
    }
}

// Entries have the form "ID-name". In run mode 1 they come from a copy of the address book, so no
// lock is held while the list is built; otherwise they come from g_NetDeviceList, leaving out rows
// without an ID.
std::vector<std::string> CChartProSetDlg::LoggerEntries() const {
    std::vector<std::string> entries;
    if (g_Settings.RunMode == 1) {
        const DeviceBook book = CopyDeviceBook();
        for (std::size_t i = 0; i < book.Count(); ++i)
            entries.push_back(book.Id[i] + "-" + book.Name[i]);
    } else {
        for (const DeviceInfo& info : g_NetDeviceList)
            if (!info.GSM_ID.empty())
                entries.push_back(info.GSM_ID + "-" + info.GSM_NAME);
    }
    return entries;
}

void CChartProSetDlg::FillSubjectList() {
    std::vector<std::string> entries;
    if (m_grouping == 0) {
        entries = LoggerEntries();
    } else {
        // The subject here applies to many loggers, so no single logger's channel name fits and
        // the code stands in for it: "A03-A03". The three AC entries, "U00-AC1" to "U02-AC3", are
        // offered only outside run mode 1.
        for (int n = 1; n <= 11; ++n)
            entries.push_back(Code('A', n) + "-" + Code('A', n));
        if (g_Settings.RunMode != 1)
            for (int n = 0; n <= 2; ++n)
                entries.push_back(Code('U', n) + "-AC" + std::to_string(n + 1));
    }
    SetItems(m_subjectBox, entries);
}

// Cuts a list entry to its code, which also names the subject's file: "A03-A03" becomes "A03" for
// a channel, and a logger keeps its first six characters. A shorter text comes back whole.
std::string CChartProSetDlg::CutSubject(const std::string& subject) const {
    return subject.substr(0, m_grouping == 0 ? 6 : 3);
}

void CChartProSetDlg::OnSubjectChosen() {
    m_values.subject = m_subjectBox->currentText().toStdString();
    // Colours and lines go back to their defaults before the file is read, because TakeSubjectFile
    // skips empty entries and would otherwise leave the previous subject's values in place. The
    // drawing style stays, as it is kept per profile and not per subject.
    m_values.systemColour = White;
    m_values.lineColours = DefaultLineColours;
    for (std::string& line : m_values.lines)
        line.clear();
    if (plat::DirectoryExists(GraphicsFolderPath(m_profile)))
        TakeSubjectFile(CutSubject(m_values.subject), false);
    ShowValues();
}

// Builds the entries a line box may offer, both for the drop-down list and for checking typed
// codes. With grouping 1 they are the loggers, and the subject plays no part.
std::vector<std::string> CChartProSetDlg::LineEntries(const std::string& subject) const {
    std::vector<std::string> entries;
    if (m_grouping != 0) {
        entries = LoggerEntries();
    } else if (g_Settings.RunMode == 1) {
        // This moves the shared selection in g_SelectedChannelNames, which other code can read as
        // well.
        SelectChannelBookEntry(subject.substr(0, 6));
        const std::string names = GetSelectedChannelNames().AnalogNames;
        for (int n = 1; n <= 11; ++n) {
            // The list is text of the form "A01:Temp;A02:Hum;". For A02 the key is found at 9 and
            // the closing semicolon at 16, so the name has 16 - 9 - 4 = 3 characters. A channel
            // without its key or semicolon is left out.
            const std::string key = Code('A', n) + ":";
            const std::size_t at = names.find(key);
            if (at == std::string::npos)
                continue;
            const std::size_t end = names.find(';', at + key.size());
            if (end == std::string::npos)
                continue;
            entries.push_back(Code('A', n) + "-" + names.substr(at + key.size(), end - at - key.size()));
        }
    } else {
        // Only analog channels enabled in the device's type are offered. A logger without a known
        // type still gets the three AC entries below.
        if (const DeviceTypeDef* type = FindCentreDeviceType(subject.substr(0, 6)))
            for (int n = 1; n <= 11; ++n)
                if (type->m_enable[static_cast<std::size_t>(DeviceTypeDef::AnalogBase + n)] != 0)
                    entries.push_back(Code('A', n) + "-" +
                                      type->m_names[static_cast<std::size_t>(DeviceTypeDef::AnalogBase + n)]);
        for (int n = 0; n <= 2; ++n)
            entries.push_back(Code('U', n) + "-AC" + std::to_string(n + 1));
    }
    return entries;
}

void CChartProSetDlg::FillLineList(int line) {
    CDropDownCombo* box = m_lineBoxes[static_cast<std::size_t>(line)];
    // The subject is read from its box and not from m_values, so one typed by hand counts too.
    const std::string subject = GetItemText(IDC_SUBJECT);
    if (subject.empty()) {
        SetItems(box, {});
        Message("Please first Select Channel");
        return;
    }
    SetItems(box, LineEntries(subject));
    // Sorting puts the entries in the order of their codes, as each begins with one.
    box->model()->sort(0);
}

// Tells whether a logger can be a line for the subject channel. Run mode 1 and the AC channels
// always pass. Otherwise the enable flag in the logger's type decides, and a logger of unknown
// type is refused.
bool CChartProSetDlg::LoggerHasSubjectChannel(const std::string& deviceId) const {
    const std::string& subject = m_values.subject;
    if (g_Settings.RunMode == 1 || (!subject.empty() && subject[0] == 'U'))
        return true;
    bool present = false;
    if (const DeviceTypeDef* type = FindCentreDeviceType(deviceId))
        for (int c = 0; c <= 14; ++c)
            if (subject.substr(0, 3) == Code('A', c))
                present = type->m_enable[static_cast<std::size_t>(DeviceTypeDef::AnalogBase + c)] != 0;
    return present;
}

void CChartProSetDlg::OnLineChosen(int line) {
    const auto n = static_cast<std::size_t>(line);
    CDropDownCombo* box = m_lineBoxes[n];
    const std::string chosen = box->currentText().toStdString();
    // Compares the code already stored for this line with the other seven, so the new choice must
    // be in m_values.lines[n] before the call.
    auto inUse = [&] {
        for (std::size_t other = 0; other < 8; ++other)
            if (other != n && m_values.lines[other] == m_values.lines[n])
                return true;
        return false;
    };
    if (m_grouping == 0) {
        m_values.lines[n] = chosen.substr(0, 3);
        if (inUse()) {
            m_values.lines[n].clear();
            box->setCurrentIndex(-1);
            box->setEditText(QString());
            Message("Channel is in use, please select another channel. ");
        }
        return;
    }
    const std::string before = m_values.lines[n];
    m_values.lines[n] = chosen.substr(0, 6);
    if (!LoggerHasSubjectChannel(m_values.lines[n])) {
        m_values.lines[n].clear();
        box->setEditText(QString());
        Message("This channel does not exist in this device ID.");
    }
    if (inUse()) {
        m_values.lines[n] = before;
        box->setCurrentIndex(-1);
        box->setEditText(QString::fromStdString(before));
        Message("Channel is in use, please select another channel.");
    }
}

// A code typed into a line box rather than chosen from its list: taken when the list offers
// it (and the checks of a choice pass), refused with a message otherwise, never dropped.
bool CChartProSetDlg::TakeTypedLines() {
    // Codes have three characters when lines are channels and six when they are loggers.
    const std::size_t width = m_grouping == 0 ? 3 : 6;
    const std::string subject = GetItemText(IDC_SUBJECT);
    for (std::size_t n = 0; n < 8; ++n) {
        const std::string text =
            QString::fromStdString(GetItemText(IDC_LINE1 + static_cast<int>(n))).trimmed().toStdString();
        // A code alone or followed by its list entry's "-name".
        const std::string code = text.size() > width && text[width] == '-' ? text.substr(0, width) : text;
        // A code picked from the list was stored by OnLineChosen, so it matches here and needs no
        // second check. Only typed texts go on.
        if (code.empty() || code == m_values.lines[n])
            continue;
        std::string taken;
        // Case is ignored, but the list's spelling is what gets stored: a typed "a03" becomes
        // "A03".
        for (const std::string& entry : LineEntries(subject))
            if (QString::fromStdString(entry.substr(0, width))
                    .compare(QString::fromStdString(code), Qt::CaseInsensitive) == 0)
                taken = entry.substr(0, width);
        std::string refusal;
        if (taken.empty())
            refusal = "Chart Channel " + std::to_string(n + 1) + ": \"" + code +
                      "\" is not in its list, please select another one.";
        else if (m_grouping != 0 && !LoggerHasSubjectChannel(taken))
            refusal = "This channel does not exist in this device ID.";
        else
            for (std::size_t other = 0; other < 8; ++other)
                if (other != n && m_values.lines[other] == taken)
                    refusal = "Channel is in use, please select another channel.";
        if (!refusal.empty()) {
            // The box at fault gets the focus and OnOK stops, leaving the dialog open. Lines taken
            // before it stay in m_values.
            m_lineBoxes[n]->setFocus();
            Message(refusal);
            return false;
        }
        m_values.lines[n] = taken;
    }
    return true;
}

void CChartProSetDlg::OnOK() {
    // A typed subject does not pass through OnSubjectChosen, so it is fetched here. This has to
    // come before TakeTypedLines, whose check of loggers reads m_values.subject.
    m_values.subject = GetItemText(IDC_SUBJECT);
    if (m_values.subject.empty()) {
        Message("Please select channel first.");
        return;
    }
    // Emptied boxes are cleared first: TakeTypedLines skips empty texts, and an old code left in
    // m_values would be saved and would count as in use for the other lines.
    for (std::size_t n = 0; n < 8; ++n)
        if (m_lineBoxes[n]->currentText().isEmpty())
            m_values.lines[n].clear();
    if (!TakeTypedLines())
        return;
    const bool sameChannel = m_grouping != 0;
    const std::string interval = GetItemText(IDC_INTERVAL);
    if (sameChannel && !IsInterval(interval)) {
        Message("Please select time interval.");
        return;
    }
    // The cut subject becomes a file name and can be typed freely, so it is tested before any
    // folder is made or file written.
    const std::string subject = CutSubject(m_values.subject);
    if (!plat::IsPlainFileName(subject)) {
        Message("\"" + subject + "\" cannot be the name of a settings file.");
        return;
    }
    const std::string folder = GraphicsFolderPath(m_profile);
    std::error_code error;
    // The page profile's folders are made too: server run mode finds none at first.
    if (!plat::DirectoryExists(folder) && !std::filesystem::create_directories(folder, error)) {
        Message("Create Directory " + folder + " Fail!");
        EndDialog(plat::IDOK);
        return;
    }
    // Only the grouping on show is saved; the set kept in m_stored for the other one is lost when
    // the dialog closes. The subject written here is the one LoadSettings opens next time.
    WriteChartGraphicsConfig(m_profile, {m_grouping, m_values.drawStyle, subject});
    ChartSubjectFile file;
    file.system = ColourText(m_values.systemColour);
    file.interval = interval;
    for (std::size_t n = 0; n < 8; ++n) {
        file.lines[n] = m_values.lines[n];
        // A line without a code gets a colour in the record as well, though TakeSubjectFile will
        // not pick it up.
        file.colours[n] = ColourText(m_values.lineColours[n]);
    }
    WriteChartSubjectFile(m_profile, subject, file, sameChannel);
    EndDialog(plat::IDOK);
}
