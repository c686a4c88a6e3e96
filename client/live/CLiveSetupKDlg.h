// The cell settings overview (template 263): a read-only, nearly full-screen picture of what
// the current profile's panes (analog view) or LED rows (digital view) are set up to show.
#pragma once

#include "client/live/CLiveTemplateDlg.h"
#include "platform/gdi/Rect.h"

#include <QSize>

#include <string>
#include <vector>

namespace plat {
class Dc;
}

class CLiveSetupKDlg : public CLiveTemplateDlg {
    Q_OBJECT
public:
    enum : int { IDD = 263, IDC_ANALOG_VIEW = 1024, IDC_DIGITAL_VIEW = 1025, IDC_STRIP = 1225 };

    explicit CLiveSetupKDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;

    void OnAnalogView();
    void OnDigitalView();
    void DrawCell(int cell, const plat::Rect& rect, plat::Dc& dc);
    // The cells of the view on show, in their order, and the text lines of one of them.
    std::vector<plat::Rect> CellRects() const;
    std::vector<std::string> CellLines(int cell) const;

    int m_profile = 0;
    std::uint8_t m_analogView = 1;
    std::uint8_t m_laidOut = 0;
    // The screen the dialog fills below the main window's top strip.
    QSize m_screenSize;

protected:
    void OnPaint(QPainter& painter) override;

private:
    void ShowViewButtons();
};
