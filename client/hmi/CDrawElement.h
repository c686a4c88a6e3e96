// The base of the HMI page's drawing elements: a child window of the page that lets the
// pointer through to the page (which selects, drags and opens elements), with the element's
// id, history list, channel binding, rectangle, limits, colours and alarm states, and the
// operations the page editor, the page loader and the live view call on every element.
#pragma once

#include "client/records/LIVEDATA.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Rect.h"

#include <QWidget>

#include <string>
#include <vector>

// The strings from which the page loader rebuilds one element: the section name (the element
// id) first, then the section's values in file order (the wind set reordered, ElementFiles.h).
using ElementPropertyStrings = std::vector<std::string>;

// What EditProperties reports to the page editor.
inline constexpr int ElementDeleted = 0;
inline constexpr int ElementChanged = 1;
inline constexpr int ElementUnchanged = 2;

// The alarm background of the analog elements.
inline constexpr plat::COLORREF ElementAlarmBackColour = plat::RGB(52, 2, 2);

class CDrawElement : public QWidget {
public:
    // Takes a new id and list (HmiRegistry.h) unless a page is loading; m_elementId stays empty
    // when every list is taken, and the creator then drops the element.
    CDrawElement();
    ~CDrawElement() override;
    CDrawElement(const CDrawElement&) = delete;
    CDrawElement& operator=(const CDrawElement&) = delete;

    // The class name by which files and callers tell the kinds apart ("CGraduateEx").
    virtual const char* ClassName() const = 0;

    // The property dialog on the element's settings: ElementChanged after OK (settings taken),
    // ElementDeleted after its Delete button, ElementUnchanged when cancelled.
    virtual int EditProperties() { return ElementChanged; }
    // Paints the whole element from its fields and its own copy of the data.
    virtual void Draw(plat::Dc& dc) { (void)dc; }
    // Refreshes the element's copy of its data from LiveDataHistory[listIndex].
    virtual void UpdateFromChannel(int listIndex) { (void)listIndex; }
    // Moves the window to the rectangle and repaints it.
    virtual void MoveElement(const plat::Rect& rect);
    virtual void ShowElement(bool show);
    // Repaints the whole window.
    virtual void RefreshElement();
    // The tooltip for a point of the element's client area; empty for no tip.
    virtual std::string GetTipText(int x, int y) {
        (void)x;
        (void)y;
        return {};
    }
    // Stores the names shown for the device and channel (the dial and wind classes ignore them).
    virtual void SetDisplayNames(const std::string& deviceName, const std::string& channelName);
    // Fills the element from a stored section (ElementPropertyStrings of its key set).
    virtual void ApplyElementProperties(ElementPropertyStrings strings) = 0;

    // Creates the element's window on the page: a visible child at the element's rectangle,
    // its control id the number of its id.
    void CreateElementWindow(QWidget* page, const char* windowText);
    int ControlId() const;
    plat::Rect ElementRect() const { return plat::Rect(m_startX, m_startY, m_endX, m_endY); }
    // The fields alone; the window follows with MoveElement.
    void SetElementRect(const plat::Rect& rect);

    // Positions 0 to 2 of a stored section (id, device, channel) and the rectangle from
    // `rectAt` on; a short record counts as empty texts.
    void ApplyIdentity(const ElementPropertyStrings& strings, std::size_t rectAt);
    // Maximum, minimum, high and low limits from `limitsAt` on; high alarm, low alarm, normal
    // and text colours from `coloursAt` on.
    void ApplyScaleAndColours(const ElementPropertyStrings& strings, std::size_t limitsAt,
                              std::size_t coloursAt);

    // The four Calibri fonts from the two deltas, and their release.
    void CreateElementFonts();
    void DeleteElementFonts();
    // The two deltas from the area of the rectangle (ElementFontDeltas).
    void SetElementFontDeltas(const plat::Rect& rect);

    plat::Font m_primaryFont;
    plat::Font m_smallFont;
    plat::Font m_mediumFont;
    plat::Font m_largeFont;
    int m_primaryFontDelta = 0;
    int m_fontDelta = 0;
    std::string m_elementId;
    std::string m_deviceId = "NULL";
    std::string m_deviceName = "NULL";
    std::string m_channel = "NULL";
    std::string m_channelEx = "NULL";
    std::string m_channelName = "NULL";
    std::string m_channelExName = "NULL";
    int m_listIndex = 0;
    int m_startX = 0;
    int m_startY = 0;
    int m_endX = 100;
    int m_endY = 100;
    bool m_selected = false;
    plat::COLORREF m_brightColor = plat::RGB(0, 255, 0);
    plat::COLORREF m_darkColor = plat::RGB(0, 64, 0);
    // The text element's colours and text (CText.h).
    plat::COLORREF m_penColor = plat::RGB(0, 0, 0);
    plat::COLORREF m_centreColor = plat::RGB(0, 205, 0);
    plat::COLORREF m_borderColor = plat::RGB(207, 207, 207);
    std::string m_valueText = "N.A.";
    plat::COLORREF m_textColor = plat::RGB(255, 255, 255);
    plat::COLORREF m_highAlarmColor = plat::RGB(250, 0, 0);
    plat::COLORREF m_lowAlarmColor = plat::RGB(51, 107, 225);
    plat::COLORREF m_normalColor = plat::RGB(50, 205, 50);
    double m_maxLimit = 120.0;
    double m_minLimit = 0.0;
    double m_highLimit = 100.0;
    double m_lowLimit = 20.0;
    double m_maxLimitEx = 360.0;
    double m_minLimitEx = 0.0;
    int m_alarmType = 1;
    int m_alarmSoundSeconds = 20;
    int m_lampState = 0;
    int m_alarmState = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The paint handler: by default Draw on the paint device context.
    virtual void Paint(plat::Dc& dc) { Draw(dc); }
    plat::Rect ClientRect() const { return plat::Rect(0, 0, width(), height()); }
    // Fills the client area with the alarm background while m_alarmState is above 0.
    void DrawAlarmBackground(plat::Dc& dc, const plat::Rect& rect) const;
    // The colour of a value: high alarm at or above the high limit, else low alarm at or below
    // the low limit, else normal.
    plat::COLORREF ValueColour(double value) const;
};

// The two font deltas for an area in square pixels; false (both unchanged) at 5000 or less.
bool ElementFontDeltas(long long area, int& fontDelta, int& primaryFontDelta);
