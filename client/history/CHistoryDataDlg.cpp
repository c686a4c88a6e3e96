#include "client/history/CHistoryDataDlg.h"

CHistoryDataDlg::CHistoryDataDlg(QWidget* parent) : plat::Dialog(parent) {
    SetBackground(QColor(40, 40, 40));
    OnMessage(WM_HISTORY_COMMAND, [](plat::WPARAM, plat::LPARAM) -> plat::LRESULT { return 0; });
}
