/*
 * Holds the settings of a drawing element and puts them on screen as a child widget. A stored
 * section passes through ApplyIdentity and ApplyScaleAndColours into the fields,
 * CreateElementWindow turns id and rectangle into a window, and paintEvent wraps the painter for
 * the virtual Paint. The rectangle fields and the window geometry are separate: SetElementRect
 * changes the one, MoveElement the other. Font sizes derive from the area, so the deltas must be
 * set before the fonts are created.
 */
#include "client/hmi/CDrawElement.h"

#include "client/hmi/ElementText.h"
#include "client/hmi/HmiRegistry.h"
#include "client/widgets/CreateCalibriFont.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// A position of a stored record; a short record counts as empty texts.
std::string StringAt(const ElementPropertyStrings& s, std::size_t i) {
    return i < s.size() ? s[i] : std::string();
}

struct DeltaRow {
    long long upTo; // largest area of the row
    int fontDelta;
    int primaryFontDelta;
};

// Ascending by area, because the first row that fits wins: 200 x 150 = 30000 lands in the 40000
// row and gives -1 and -6.
const DeltaRow DeltaRows[] = {
    {10000, -3, -10}, {20000, -2, -8},  {40000, -1, -6},  {60000, -1, -4}, {80000, -1, -2},
    {120000, 0, 0},   {160000, 4, 4},   {200000, 6, 6},   {300000, 8, 8},  {400000, 9, 9},
    {500000, 10, 10}, {600000, 11, 11}, {700000, 12, 12},
};

} // namespace

bool ElementFontDeltas(long long area, int& fontDelta, int& primaryFontDelta) {
    // At 5000 or less the outputs keep their earlier values, and SetElementFontDeltas ignores the
    // result, so a tiny element stays with the deltas it had.
    if (area <= 5000)
        return false;
    for (const DeltaRow& row : DeltaRows) {
        if (area <= row.upTo) {
            fontDelta = row.fontDelta;
            primaryFontDelta = row.primaryFontDelta;
            return true;
        }
    }
    fontDelta = 13;
    primaryFontDelta = 13;
    return true;
}

CDrawElement::CDrawElement() {
    // The page gets the pointer: it selects, drags and opens the elements.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // During a page load the id comes from ApplyIdentity, which leaves m_listIndex alone.
    if (!HmiPageLoading)
        AllocateHmiElementId(m_elementId, m_listIndex);
}

CDrawElement::~CDrawElement() = default;

void CDrawElement::MoveElement(const plat::Rect& rect) {
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    update();
}

void CDrawElement::ShowElement(bool show) {
    setVisible(show);
}

void CDrawElement::RefreshElement() {
    update();
}

void CDrawElement::SetDisplayNames(const std::string& deviceName, const std::string& channelName) {
    m_deviceName = deviceName;
    m_channelName = channelName;
}

void CDrawElement::CreateElementWindow(QWidget* page, const char* windowText) {
    // Qt hides a widget when its parent changes, hence the show at the end; the page then owns the
    // element.
    setParent(page);
    setWindowTitle(QString::fromUtf8(windowText));
    setProperty("plat_id", ControlId());
    MoveElement(ElementRect());
    show();
}

int CDrawElement::ControlId() const {
    return ElementInt(m_elementId);
}

void CDrawElement::SetElementRect(const plat::Rect& rect) {
    m_startX = rect.left;
    m_startY = rect.top;
    m_endX = rect.right;
    m_endY = rect.bottom;
}

void CDrawElement::ApplyIdentity(const ElementPropertyStrings& s, std::size_t rectAt) {
    // Missing strings overwrite defaults such as "NULL" with empty text.
    auto at = [&](std::size_t i) { return StringAt(s, i); };
    m_elementId = at(0);
    m_deviceId = at(1);
    m_channel = at(2);
    m_startX = ElementInt(at(rectAt));
    m_startY = ElementInt(at(rectAt + 1));
    m_endX = ElementInt(at(rectAt + 2));
    m_endY = ElementInt(at(rectAt + 3));
}

void CDrawElement::ApplyScaleAndColours(const ElementPropertyStrings& s, std::size_t limitsAt,
                                        std::size_t coloursAt) {
    auto at = [&](std::size_t i) { return StringAt(s, i); };
    m_maxLimit = ElementNumber(at(limitsAt));
    m_minLimit = ElementNumber(at(limitsAt + 1));
    m_highLimit = ElementNumber(at(limitsAt + 2));
    m_lowLimit = ElementNumber(at(limitsAt + 3));
    m_highAlarmColor = ParseColourText(at(coloursAt));
    m_lowAlarmColor = ParseColourText(at(coloursAt + 1));
    m_normalColor = ParseColourText(at(coloursAt + 2));
    m_textColor = ParseColourText(at(coloursAt + 3));
}

void CDrawElement::CreateElementFonts() {
    // Deltas of -1 and, for the primary font, -6 give sizes 8, 13, 15 and 19.
    CreateCalibriFont(m_primaryFont, 14 + m_primaryFontDelta, 0, plat::FW_NORMAL);
    CreateCalibriFont(m_smallFont, 14 + m_fontDelta, 0, plat::FW_NORMAL);
    CreateCalibriFont(m_mediumFont, 16 + m_fontDelta, 0, plat::FW_NORMAL);
    CreateCalibriFont(m_largeFont, 20 + m_fontDelta, 0, plat::FW_NORMAL);
}

void CDrawElement::DeleteElementFonts() {
    m_primaryFont.Release();
    m_smallFont.Release();
    m_mediumFont.Release();
    m_largeFont.Release();
}

void CDrawElement::SetElementFontDeltas(const plat::Rect& rect) {
    // Widened before multiplying, so a large rectangle cannot overflow int.
    ElementFontDeltas(static_cast<long long>(rect.Width()) * rect.Height(), m_fontDelta, m_primaryFontDelta);
}

void CDrawElement::paintEvent(QPaintEvent* event) {
    (void)event;
    // Declared before dc, so dc is destroyed ahead of the painter it draws through.
    QPainter painter(this);
    plat::Dc dc(painter);
    Paint(dc);
}

void CDrawElement::DrawAlarmBackground(plat::Dc& dc, const plat::Rect& rect) const {
    if (m_alarmState <= 0)
        return;
    dc.SelectPen(plat::Pen(plat::PS_SOLID, 1, ElementAlarmBackColour));
    dc.SelectBrush(plat::Brush(ElementAlarmBackColour));
    dc.Rectangle(rect);
}

plat::COLORREF CDrawElement::ValueColour(double value) const {
    // High is tested first, so it wins if the limits coincide; NaN fails both tests and gets the
    // normal colour.
    if (value >= m_highLimit)
        return m_highAlarmColor;
    if (value <= m_lowLimit)
        return m_lowAlarmColor;
    return m_normalColor;
}
