// The live view's page (template 129) as far as the main window needs it: a page of the tab
// sheet that takes the live commands and records the link sends it. The view itself (panes,
// HMI pages, trend chart, data listing) is not built yet; until it is, both are accepted and
// dropped.
#pragma once

#include "client/records/ClientMessages.h"
#include "platform/ui/Window.h"

#include <array>
#include <cstdint>

// Live profiles per display mode: data listing, split screen, HMI, chart graphics. The main
// window clears them after the start-up dialog, before it tells the view to rebuild.

class CLiveDataDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 129 };

    explicit CLiveDataDlg(QWidget* parent = nullptr);

    // A page does not close on Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}
};
