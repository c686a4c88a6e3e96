/*
 * Lets the user pick the time range and drawing style of a history query and hands them back in
 * the dialog's own fields. The caller fills those fields before showing the dialog; OnInitDialog
 * then arranges the controls by layout mode and copies the fields into them. The style buttons
 * write their choice to m_style at once, while the date and time pickers are read only in OnOK.
 * There the range is checked by the rules of the run mode, and the dialog stays open with a
 * message when a check fails. The texts are therefore to be used only after DoModal has returned
 * IDOK.
 */
#include "client/history/CHistorySetupDlg.h"

#include "client/settings/Settings.h"
#include "platform/gdi/Resources.h"
#include "platform/system/LocalTime.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QTimeEdit>

namespace {

const QColor kKeyRed(255, 0, 0);
const QColor kKeyGreen(0, 255, 0);
// Dialog units between the bottom of the OK button and the dialog's, as the template has them.
constexpr int kBottomMargin = 6;

// "%Y%m%d%H%M%S" of a picked date and time.
std::string Digits(const QDateTime& at, bool seconds) {
    // Fixed width with the largest unit first makes plain text comparison agree with time order,
    // which OnOK relies on: "202403150930" sorts before "202403151000".
    return at.toString(seconds ? QStringLiteral("yyyyMMddHHmmss") : QStringLiteral("yyyyMMddHHmm"))
        .toStdString();
}

// Stops quietly at the end of the text and returns what it has, or 0 if it starts beyond the end.
// Any other character than a digit gives -1, which QDate and QTime reject as invalid.
int Number(const std::string& text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

CHistorySetupDlg::CHistorySetupDlg(QWidget* parent) : plat::Dialog(parent) {
    // The font is set before the first Dlu call, because dialog units are converted with the
    // current font; changing it later would leave controls sized for the old one.
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    setFont(font);
    setWindowTitle(QStringLiteral("History Setup"));
    // The height is the bottom of the OK button plus the margin: 150 + 18 + 6 = 174 units.
    setFixedSize(Dlu(0, 0, 200, 174).size());

    AddControl(IDC_STYLE_GROUP, new QGroupBox(QStringLiteral("Select Style")), Dlu(7, 5, 186, 40));
    const int styleIds[3] = {IDC_STYLE_1, IDC_STYLE_2, IDC_STYLE_3};
    for (int k = 0; k < 3; ++k) {
        const int id = styleIds[k];
        // The buttons stand 60 units apart, at 12, 72 and 132. The handler captures the id by
        // value, since the loop variable is gone when a click comes.
        AddControl(id, new plat::ImageButton(QStringLiteral("Style1")), Dlu(12 + 60 * k, 18, 56, 22));
        OnCommand(id, [this, id] { OnStyleButton(id); });
    }
    AddControl(IDC_DATA_ANALYSIS, new QCheckBox(QStringLiteral("Data Analysis")), Dlu(12, 52, 80, 12));
    OnCommand(IDC_DATA_ANALYSIS, [this] { m_dataAnalysis = IsChecked(IDC_DATA_ANALYSIS) ? 1 : 0; });
    AddControl(IDC_PROTOCOL_GROUP, new QGroupBox(QStringLiteral("Data Upload Protocol")),
               Dlu(100, 48, 93, 28));
    AddControl(IDC_NET, new QCheckBox(QStringLiteral("Net")), Dlu(108, 60, 35, 10));
    AddControl(IDC_SMS, new QCheckBox(QStringLiteral("SMS")), Dlu(150, 60, 35, 10));
    // The two protocols exclude each other.
    OnCommand(IDC_NET, [this] {
        if (IsChecked(IDC_NET))
            SetChecked(IDC_SMS, false);
    });
    OnCommand(IDC_SMS, [this] {
        if (IsChecked(IDC_SMS))
            SetChecked(IDC_NET, false);
    });

    AddControl(IDC_TIME_GROUP, new QGroupBox(QStringLiteral("Time Periods")), Dlu(7, 80, 186, 60));
    AddControl(IDC_START_LABEL, new QLabel(QStringLiteral("Start Time :")), Dlu(14, 96, 45, 10));
    AddControl(IDC_END_LABEL, new QLabel(QStringLiteral("End  Time :")), Dlu(14, 118, 45, 10));
    const QDateTime now = QDateTime::currentDateTime();
    for (int id : {IDC_START_DATE, IDC_END_DATE}) {
        auto* date = AddControl(id, new QDateEdit(now.date()),
                                id == IDC_START_DATE ? Dlu(62, 93, 70, 14) : Dlu(62, 115, 70, 14));
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
    }
    for (int id : {IDC_START_TIME, IDC_END_TIME}) {
        auto* time = AddControl(id, new QTimeEdit(now.time()),
                                id == IDC_START_TIME ? Dlu(136, 93, 52, 14) : Dlu(136, 115, 52, 14));
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
    AddControl(plat::IDOK, new plat::ImageButton(QStringLiteral("OK")), Dlu(40, 150, 50, 18));
    AddControl(plat::IDCANCEL, new plat::ImageButton(QStringLiteral("Cancel")), Dlu(110, 150, 50, 18));
    OnCommand(plat::IDOK, [this] { OnOK(); });
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
}

QRect CHistorySetupDlg::Dlu(int x, int y, int w, int h) const {
    return plat::DialogUnitsToPixels(font(), x, y, w, h);
}

bool CHistorySetupDlg::OnInitDialog() {
    LayoutByMode();
    m_protocol = 1;
    SetChecked(IDC_NET, true);
    SetChecked(IDC_SMS, false);
    ItemAs<plat::ImageButton>(plat::IDOK)
        ->SetImages(plat::LoadBitmapResource(238), plat::LoadBitmapResource(245), kKeyGreen);
    ItemAs<plat::ImageButton>(plat::IDCANCEL)
        ->SetImages(plat::LoadBitmapResource(244), plat::LoadBitmapResource(243), kKeyGreen);
    // In a pane query 0 means that no style has been chosen. Left as it is, ShowStyle would take
    // it for the chart style 0 and show the chart's pictures on the buttons.
    if (m_queryKind == 0 && m_style == 0)
        m_style = 101;
    // Empty texts leave the pickers at the moment the dialog was built.
    SetPickers(m_startText, IDC_START_DATE, IDC_START_TIME);
    SetPickers(m_endText, IDC_END_DATE, IDC_END_TIME);
    if (m_showDataAnalysis == 0)
        ShowItem(IDC_DATA_ANALYSIS, false);
    SetChecked(IDC_DATA_ANALYSIS, m_dataAnalysis != 0);
    ShowStyle();
    return true;
}

void CHistorySetupDlg::SetPickers(const std::string& text, int dateId, int timeId) {
    if (text.empty())
        return;
    const QDate date(Number(text, 0, 4), Number(text, 4, 2), Number(text, 6, 2));
    // "20240315083045" gives 15 March 2024 and 08:30:00, as the seconds are not taken over. A text
    // of only eight digits still sets the time, to midnight, because the missing hour and minute
    // read as 0.
    const QTime time(Number(text, 8, 2), Number(text, 10, 2), 0);
    // A text that names no date or time leaves the picker as it was.
    if (date.isValid())
        ItemAs<QDateEdit>(dateId)->setDate(date);
    if (time.isValid())
        ItemAs<QTimeEdit>(timeId)->setTime(time);
}

void CHistorySetupDlg::LayoutByMode() {
    // Hiding does not change the check marks: OnInitDialog checks Net, and OnOK still reads it in
    // run mode 0.
    for (int id : {IDC_PROTOCOL_GROUP, IDC_NET, IDC_SMS})
        ShowItem(id, false);
    // The times and the buttons move up as one block, so every field stays in its frame at
    // the place the full layout gives it, whatever the layout factor: mode 4 below the style
    // group, mode 6 (no style group) at the top where that group stands.
    int frameTop = 0;
    if (m_layoutMode == 4) {
        // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below
        // it; the gap of 10 is scaled with the layout.
        frameTop = ItemRect(IDC_STYLE_GROUP).bottom() + 1 + static_cast<int>(10 * plat::g_LayoutScaleY);
    } else if (m_layoutMode == 6) {
        for (int id : {IDC_STYLE_GROUP, IDC_STYLE_1, IDC_STYLE_2, IDC_STYLE_3})
            ShowItem(id, false);
        frameTop = ItemRect(IDC_STYLE_GROUP).top();
    } else {
        return;
    }
    // Worked out once before the loop, since the loop moves the time group itself. In mode 6 it
    // comes to 5 - 80 = -75 dialog units, which takes the OK button from 150 to 75.
    const int shift = frameTop - ItemRect(IDC_TIME_GROUP).top();
    for (int id :
         {int(IDC_TIME_GROUP), int(IDC_START_LABEL), int(IDC_START_DATE), int(IDC_START_TIME),
          int(IDC_END_LABEL), int(IDC_END_DATE), int(IDC_END_TIME), int(plat::IDOK), int(plat::IDCANCEL)})
        MoveItem(id, ItemRect(id).translated(0, shift));
    // Read after the move, so the dialog shrinks with its buttons; in mode 6 the height becomes 75
    // + 18 + 6 = 99 units.
    setFixedHeight(ItemRect(plat::IDOK).bottom() + 1 + Dlu(0, 0, 0, kBottomMargin).height());
}

// The same buttons stand for two sets of values: 101, 103 and 102 for panes, 0, 2 and 1 for the
// chart, from first to third. The second and third are not in numeric order, and RefreshChart
// branches on the chart values.
void CHistorySetupDlg::OnStyleButton(int id) {
    const bool pane = m_queryKind == 0;
    if (id == IDC_STYLE_1) {
        m_style = pane ? 101 : 0;
    } else if (id == IDC_STYLE_2) {
        m_style = pane ? 103 : 2;
    } else if (id == IDC_STYLE_3) {
        if (pane)
            m_style = 102;
        else if (m_chartGrouping == 0)
            m_style = 1;
        else
            return; // bars are not offered in the same-channel grouping
    }
    ShowStyle();
}

void CHistorySetupDlg::SetStylePictures(int first, int second, int third) {
    const int ids[3] = {IDC_STYLE_1, IDC_STYLE_2, IDC_STYLE_3};
    const int pictures[3] = {first, second, third};
    for (int k = 0; k < 3; ++k)
        ItemAs<plat::ImageButton>(ids[k])->SetImages(plat::LoadBitmapResource(pictures[k]), QImage(),
                                                     kKeyRed);
}

// Within each set just the chosen button departs from its usual picture: the panes' 209, 210, 208
// become 225, 210, 208 for style 101. An unknown style leaves the pictures as they are.
void CHistorySetupDlg::ShowStyle() {
    switch (m_style) {
    case 101:
        SetStylePictures(225, 210, 208);
        break;
    case 102:
        SetStylePictures(209, 210, 224);
        break;
    case 103:
        SetStylePictures(209, 226, 208);
        break;
    case 0:
        SetStylePictures(511, 512, 508);
        break;
    case 1:
        SetStylePictures(510, 512, 509);
        break;
    case 2:
        SetStylePictures(510, 507, 508);
        break;
    default:
        break;
    }
}

QDateTime CHistorySetupDlg::Picked(int dateId, int timeId) const {
    return QDateTime(ItemAs<QDateEdit>(dateId)->date(), ItemAs<QTimeEdit>(timeId)->time());
}

QDateTime CHistorySetupDlg::StartPicked() const {
    return Picked(IDC_START_DATE, IDC_START_TIME);
}

QDateTime CHistorySetupDlg::EndPicked() const {
    return Picked(IDC_END_DATE, IDC_END_TIME);
}

void CHistorySetupDlg::OnOK() {
    const QDateTime start = StartPicked();
    const QDateTime end = EndPicked();
    const int runMode = g_Settings.RunMode;
    if (runMode == 0) {
        if (IsChecked(IDC_NET))
            m_protocol = 0;
        else if (IsChecked(IDC_SMS))
            m_protocol = 1;
        else
            return;
        // The fields are written before the check, so they hold the refused range while the dialog
        // stays open. Equal times are refused here.
        m_startText = Digits(start, true);
        m_endText = Digits(end, true);
        if (m_startText < m_endText)
            EndDialog(plat::IDOK);
        else
            plat::MessageBox(this, "Error! Start Time >= End Time.");
        return;
    }
    // Run modes other than 0 and 1 close without reading the pickers, leaving the texts as the
    // caller set them.
    if (runMode != 1) {
        EndDialog(plat::IDOK);
        return;
    }
    m_startText = Digits(start, true);
    m_endText = Digits(end, true);
    // The checks against the clock work on whole minutes. At 10:30 a start of 10:30:45 is
    // accepted, as both sides end in 1030, and 10:31 is refused.
    const std::string startMinute = Digits(start, false);
    const std::string endMinute = Digits(end, false);
    // m_clock, when set, replaces the system clock, so the checks can be run against a chosen
    // time.
    const std::time_t nowTime = m_clock ? m_clock() : std::time(nullptr);
    const std::string now = plat::FormatLocalTime("%Y%m%d%H%M", nowTime);
    if (startMinute > now) {
        plat::MessageBox(this, "Start time must be less than current time!");
    } else if (endMinute > now) {
        plat::MessageBox(this, "End time must be less than current time!");
    } else if (startMinute > endMinute) {
        plat::MessageBox(this, "Start time must be less than end time!");
    } else if (start.secsTo(end) >= kLongestRange) {
        plat::MessageBox(this, "Query time range can not be more than 3 days!");
    } else {
        EndDialog(plat::IDOK);
    }
}
