// The history view's page (template 134) as far as the main window needs it: a page of the tab
// sheet that takes the history commands. The view itself (query, chart, data list) is not
// built yet; until it is, the commands are accepted and dropped.
#pragma once

#include "client/records/ClientMessages.h"
#include "platform/ui/Window.h"

class CHistoryDataDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 134 };

    explicit CHistoryDataDlg(QWidget* parent = nullptr);

    // A page does not close on Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}
};
