// The two-tab host of the data pages (template 261): the setup page and the record list page
// in a tab sheet, chosen with two picture buttons. On its own it fills the screen but its bottom
// 72 pixels; as a page of the main window it fills the page area.
#pragma once

#include "client/dataservice/CHistorySortDataDlg.h"
#include "client/dataservice/CLiveSortDataDlg.h"
#include "client/widgets/CPageSheet.h"
#include "platform/ui/Window.h"

namespace plat {
class ImageButton;
}

class CLHDataInfoDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int { IDD = 261, IDC_SHEET = 1079, IDC_SETUP_BUTTON = 1001, IDC_LIST_BUTTON = 1002 };

    explicit CLHDataInfoDlg(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool HasWindow() const { return m_initialised; }

    // The screen the host fills; the primary screen's by default.
    void SetScreenRect(const QRect& rect) { m_screen = rect; }
    // Where the pages' requests go (the main window). Not owned.
    void SetMainWindow(plat::Window* mainWindow);
    CLiveSortDataDlg& SetupPage() { return m_setupPage; }
    CHistorySortDataDlg& RecordListPage() { return m_recordListPage; }
    CPageSheet& Sheet() { return *m_sheet; }
    void ShowPage(int page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetButtonImage(int id, int bitmap);
    void PlaceSheet();

    // The pages go before the sheet that holds their windows.
    CPageSheet* m_sheet = nullptr;
    CLiveSortDataDlg m_setupPage;
    CHistorySortDataDlg m_recordListPage;
    QRect m_screen;
    bool m_initialised = false;
};
