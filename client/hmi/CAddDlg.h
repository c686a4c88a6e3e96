// The element kind chooser (template 342, "Select Chart Styles"): seventeen picture buttons in
// six rows; pressing one closes the chooser with that kind. Escape and the close box end it
// without a kind.
#pragma once

#include "platform/ui/Window.h"

class CAddDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 342 };

    explicit CAddDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;

    // The button of a kind: 1001 to 1008 for kinds 1 to 8, 1024 to 1032 for kinds 9 to 17.
    static int ButtonOfKind(int kind);

    // -1 until a button is pressed, then 1 to 17.
    int m_chosenKind = -1;
};
