// The legend beside the chart graphics in the live and the history view: for each of the ten
// profiles a title and eight items with their line colours, drawn for the profile the owning
// view shows, either as one device with its channels or as one channel across devices.
#pragma once

#include "client/records/PointLists.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/Dc.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class CChartChInfoDisplay : public QWidget {
    Q_OBJECT
public:
    explicit CChartChInfoDisplay(QWidget* parent = nullptr);
    ~CChartChInfoDisplay() override;

    void SetTitle(int profile, const std::string& text);
    void SetItemText(int profile, int item, const std::string& text);
    // The current live profile's legend back to its start: white text, no title, no items,
    // the default line colours.
    void ResetCurrentProfile();
    // Repaints at once.
    void Redraw();

    // Draws the shown profile's legend into `target` at (0, 0) for a client area of w x h.
    void PaintTo(plat::Dc& target, int width, int height);
    // The text of legend line 0..32 for the shown profile.
    std::string LineText(int line) const;

    // Set by the owning view.
    std::array<std::array<plat::COLORREF, 8>, ChartProfileCount> m_colours;
    std::array<plat::COLORREF, ChartProfileCount> m_textColours;
    int m_shownProfile = 0;
    std::array<std::int32_t, ChartProfileCount> m_legendKinds{}; // 0 device legend, else channel legend
    std::array<std::string, ChartProfileCount> m_titles;
    std::array<std::array<std::string, 8>, ChartProfileCount> m_items;

    int m_leftMargin = 15;
    int m_topMargin = 10;
    int m_bottomMargin = 20;
    int m_lineCount = 33;
    int m_lineHeight = 0;
    int m_fontAdjust1 = 0;
    int m_fontAdjust2 = 0;
    plat::Rect m_clientRect;
    plat::Rect m_innerRect;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string NameOf(int profile, int item) const;

    QImage m_bitmap;
};

// The legend's two font-size adjustments for a client area; false for 5000 or less, which
// keeps the previous ones.
bool LegendFontAdjustments(int area, int& first, int& second);
