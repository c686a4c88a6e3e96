#include "client/live/CLiveDataDlg.h"

CLiveDataDlg::CLiveDataDlg(QWidget* parent) : plat::Dialog(parent) {
    SetBackground(QColor(40, 40, 40));
    OnMessage(WM_LIVE_COMMAND, [](plat::WPARAM, plat::LPARAM) -> plat::LRESULT { return 0; });
    // The record belongs to the sending link thread; nothing here keeps it.
    OnMessage(WM_LIVE_RECORD, [](plat::WPARAM, plat::LPARAM) -> plat::LRESULT { return 0; });
}
