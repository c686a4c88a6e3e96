// The history view's chooser of a drawing style (template 498): three picture buttons, top to
// bottom. For the trend chart (kind 2) they choose line 0, curve 2 and bar 1; for the chart
// panes (any other kind) dots and line 101, area 103 and bars 102. The chosen style is in
// m_currentStyle after IDOK.
#pragma once

#include "platform/ui/Window.h"

#include <map>

class CChangeChartDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 498, IDC_MIDDLE = 1001, IDC_BOTTOM = 1002 };

    explicit CChangeChartDlg(QWidget* parent = nullptr);

    int m_currentStyle = 0; // set by the caller; the choice after IDOK
    int m_kind = 0;         // set by the caller: 2 trend chart, otherwise panes

    bool OnInitDialog() override;
    // Enter presses the top button, the default one.
    void OnOK() override { Choose(plat::IDOK); }

    // The resource number a button shows; 0 for none.
    int ShownImage(int id) const;
    // The style a button chooses for the kind.
    int ResultOf(int id) const;

private:
    void Choose(int id);

    std::map<int, int> m_shown;
};
