// "Command Manager " (template 547): the queued relay commands, refreshed every 2 s. A right
// click on a row offers "Delete", which removes that logger's command from the queue; the
// row's logger is remembered at the click, so a refresh in between never deletes another one.
// The commands' passwords are never shown.
#pragma once

#include "client/live/CLiveTemplateDlg.h"

#include <QPoint>

#include <functional>
#include <string>

class QTableWidget;

class CCmdManagerDlg : public CLiveTemplateDlg {
    Q_OBJECT
public:
    enum : int { IDD = 547, IDC_LIST = 1002, ID_DELETE = 13 };
    static constexpr unsigned kRefreshTimer = 1;

    explicit CCmdManagerDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnTimer(unsigned id) override;

    void InitCommandListColumns();
    void FillCommandList();
    // A right click at `point` (list coordinates): on a row, offers "Delete".
    void OnRClickList(const QPoint& point);
    void OnDeleteCommand();

    QTableWidget* List() const { return m_list; }
    // The logger of the row last right-clicked; empty when none.
    const std::string& ClickedDevice() const { return m_clickedDevice; }
    // Shows the one-item menu at a screen position; true when "Delete" was chosen. Tests
    // replace it.
    std::function<bool(const QPoint&)> runMenu;

private:
    QTableWidget* m_list = nullptr;
    std::string m_clickedDevice;
};
