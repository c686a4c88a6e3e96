/*
 * Shows, read-only, what each pane of the current profile is set up to display, in a frameless
 * window sized from the screen. Each paint runs OnPaint, which takes the cell rectangles from
 * CellRects and has DrawCell print the text CellLines builds for each one. The m_analogView flag
 * decides both the grid and the table the text comes from, so a view switch needs just the flag,
 * the button pictures and a repaint. The tables are read afresh on every paint and indexed by
 * m_profile, which must be a valid profile number before the window is first painted.
 */
#include "client/live/CLiveSetupKDlg.h"

#include "client/live/LedCellConfig.h"
#include "client/records/ChartSlot.h"
#include "client/records/FormatValue.h"
#include "client/records/ViewState.h"
#include "client/widgets/CreateCalibriFont.h"
#include "platform/gdi/Dc.h"
#include "platform/ui/ImageButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

const QColor kGround(50, 50, 50);

// Cells of an area split into n x n (the last column and row take the remainder).
std::vector<plat::Rect> Grid(const plat::Rect& area, int n) {
    // Cells come out row by row, and a cell's place in the vector is the index CellLines uses in
    // the tables. With width 100 and n = 3, cw is 33: columns start at 0, 33 and 66, and the last
    // is 34 wide.
    std::vector<plat::Rect> cells;
    const int cw = area.Width() / n, ch = area.Height() / n;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            cells.emplace_back(area.left + col * cw, area.top + row * ch,
                               col == n - 1 ? area.right : area.left + (col + 1) * cw,
                               row == n - 1 ? area.bottom : area.top + (row + 1) * ch);
    return cells;
}

} // namespace

CLiveSetupKDlg::CLiveSetupKDlg(QWidget* parent) : CLiveTemplateDlg(parent, "", 566, 385) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetBackground(QColor(40, 40, 40));
    // The three buttons share one placeholder rectangle here; the first OnPaint puts them in place
    // once the window width is known.
    AddPictureButton(plat::IDOK, "<", QRect(0, 0, 40, 28))
        ->SetTooltipText(QStringLiteral("Back to Previous page"));
    AddPictureButton(IDC_ANALOG_VIEW, "A", QRect(0, 0, 40, 28))
        ->SetTooltipText(QStringLiteral("Analog Channel Setting Display"));
    AddPictureButton(IDC_DIGITAL_VIEW, "D", QRect(0, 0, 40, 28))
        ->SetTooltipText(QStringLiteral("Digital Alarm Setting Display"));
    auto* strip = AddControl(IDC_STRIP, new QLabel);
    // Without auto-fill the label would not paint the palette's window colour itself.
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, QColor(40, 40, 40));
    strip->setPalette(pal);
    OnCommand(plat::IDOK, [this] { EndDialog(plat::IDOK); });
    OnCommand(IDC_ANALOG_VIEW, [this] { OnAnalogView(); });
    OnCommand(IDC_DIGITAL_VIEW, [this] { OnDigitalView(); });
}

bool CLiveSetupKDlg::OnInitDialog() {
    m_analogView = 1;
    m_laidOut = 0;
    const QRect area = plat::OwnerScreenRect(this);
    const QSize screen = m_screenSize.isEmpty() ? area.size() : m_screenSize;
    // The size limits are lifted first, because Qt would clamp setGeometry to any still in force.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Leaves 42 pixels free above and 30 below: a screen 1080 high gives a window from 42 to 1050.
    setGeometry(area.left(), area.top() + 42, screen.width(), screen.height() - 72);
    SetPictures(plat::IDOK, 815, 816, Qt::black);
    ShowViewButtons();
    return true;
}

void CLiveSetupKDlg::ShowViewButtons() {
    SetPictures(IDC_ANALOG_VIEW, m_analogView ? 817 : 818, m_analogView ? 817 : 818, Qt::black);
    SetPictures(IDC_DIGITAL_VIEW, m_analogView ? 820 : 819, m_analogView ? 820 : 819, Qt::black);
}

void CLiveSetupKDlg::OnAnalogView() {
    m_analogView = 1;
    ShowViewButtons();
    repaint();
}

void CLiveSetupKDlg::OnDigitalView() {
    m_analogView = 0;
    ShowViewButtons();
    repaint();
}

std::vector<plat::Rect> CLiveSetupKDlg::CellRects() const {
    // The top 28 pixels belong to the button row.
    const plat::Rect area(0, 28, width(), height());
    if (!m_analogView)
        return Grid(area, 3);
    // The style is compared as text: "1", "2" and "3" give 1, 4 and 9 cells. Any other text gives
    // no cells, so just the background is painted.
    const std::string& style = SplitStyleTable[static_cast<std::size_t>(m_profile)];
    if (style == "1")
        return {area};
    if (style == "2")
        return Grid(area, 2);
    if (style == "3")
        return Grid(area, 3);
    return {};
}

std::vector<std::string> CLiveSetupKDlg::CellLines(int cell) const {
    if (m_analogView) {
        const ChartSlot& pane =
            ChartSlotConfig[static_cast<std::size_t>(m_profile)][static_cast<std::size_t>(cell)];
        // A wind pane has a second channel for the direction and lists no low level.
        if (pane.m_chartStyle == 112)
            return {"Device ID : " + pane.m_deviceId,
                    "Device Name : " + pane.m_deviceName,
                    "Wind Speed Channel No. : " + pane.m_channelId,
                    "Wind Speed Channel Name : " + pane.m_channelName,
                    "High Alert Level : " + FormatValue(pane.m_highLimit),
                    "Wind Direction Channel No. : " + pane.m_secondChannelId,
                    "Wind Direction Channel Name : " + pane.m_secondChannelName};
        return {"Device ID : " + pane.m_deviceId,
                "Device Name : " + pane.m_deviceName,
                "Channel No. : " + pane.m_channelId,
                "Channel Name : " + pane.m_channelName,
                "High Alert Level : " + FormatValue(pane.m_highLimit),
                "Low Alert Level : " + FormatValue(pane.m_lowLimit)};
    }
    const LedCellConfig& led =
        LedCellTable[static_cast<std::size_t>(m_profile)][static_cast<std::size_t>(cell)];
    std::vector<std::string> lines = {"Device ID : " + led.m_deviceId, "Device Name : " + led.m_deviceName,
                                      "Channel No. : " + led.m_channelId,
                                      "Channel Name : " + led.m_channelName};
    // Alarm "-1" leaves the line out; "1" reads Close/Resume and any other value Open/Loss.
    if (!led.m_channelId.empty() && led.m_channelId[0] == 'D' && led.m_channelAlarm != "-1")
        lines.push_back(std::string("Digital Channel Alarm Type : ") +
                        (led.m_channelAlarm == "1" ? "Close/Resume" : "Open/Loss"));
    return lines;
}

void CLiveSetupKDlg::DrawCell(int cell, const plat::Rect& rect, plat::Dc& dc) {
    plat::Font font;
    CreateCalibriFont(font, 20, 0, plat::FW_NORMAL);
    dc.SelectFont(font);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, plat::RGB(0, 0, 0)));
    dc.SelectBrush(plat::Brush(plat::RGB(50, 50, 50)));
    dc.Rectangle(rect);
    dc.SetTextColor(plat::RGB(255, 255, 255));
    dc.SetTextAlign(plat::TA_LEFT);
    const int h = rect.Height();
    const std::vector<std::string> lines = CellLines(cell);
    // Spacing is a seventh of the usable height however many lines there are, seven being the
    // longest list. With h = 400, line k = 6 lands at top + 308.
    for (std::size_t k = 0; k < lines.size(); ++k)
        dc.TextOut(rect.left + 5, rect.top + 8 + static_cast<int>(k) * (h - 50) / 7, lines[k]);
}

void CLiveSetupKDlg::OnPaint(QPainter& painter) {
    const int right = width(), bottom = height();
    // Runs once per OnInitDialog, which clears the flag. For a width of 1920 the strip spans 40 to
    // 1840 and the view buttons start at 1840 and 1880.
    if (!m_laidOut) {
        m_laidOut = 1;
        MoveItem(plat::IDOK, QRect(0, 0, 40, 28));
        MoveItem(IDC_STRIP, QRect(40, 0, right - 120, 28));
        MoveItem(IDC_ANALOG_VIEW, QRect(right - 80, 0, 40, 28));
        MoveItem(IDC_DIGITAL_VIEW, QRect(right - 40, 0, 40, 28));
    }
    plat::Dc dc(painter);
    dc.FillSolidRect(plat::Rect(0, 0, right, bottom), plat::ToColorRef(kGround));
    const std::vector<plat::Rect> cells = CellRects();
    for (std::size_t i = 0; i < cells.size(); ++i)
        DrawCell(static_cast<int>(i), cells[i], dc);
}
