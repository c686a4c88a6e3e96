/*
 * Hosts the two data pages in a tab sheet and switches between them with two picture buttons. The
 * constructor makes the sheet and the buttons, and OnInitDialog sizes the window, adds the pages
 * and sets the first pictures. From then on ShowPage changes the sheet's selection and both
 * pictures together, so that they agree. The main window pointer is passed straight on to both
 * pages.
 */
#include "client/dataservice/CLHDataInfoDlg.h"

#include "platform/gdi/Resources.h"
#include "platform/ui/ImageButton.h"

#include <QGuiApplication>
#include <QScreen>

CLHDataInfoDlg::CLHDataInfoDlg(QWidget* parent) : plat::Dialog(parent) {
    SetBackground(QColor(40, 40, 40));
    m_sheet = AddControl(IDC_SHEET, new CPageSheet);
    auto* setup =
        AddControl(IDC_SETUP_BUTTON, new plat::ImageButton(QStringLiteral("Setup")), QRect(2, 0, 50, 24));
    auto* list = AddControl(IDC_LIST_BUTTON, new plat::ImageButton(QStringLiteral("History List")),
                            QRect(52, 0, 50, 24));
    setup->SetTooltipText(QStringLiteral("Setup"));
    list->SetTooltipText(QStringLiteral("History List"));
    OnCommand(IDC_SETUP_BUTTON, [this] { ShowPage(0); });
    OnCommand(IDC_LIST_BUTTON, [this] { ShowPage(1); });
}

bool CLHDataInfoDlg::OnInitDialog() {
    if (parentWidget()) {
        // A page of the main window: the page area, which its sheet keeps it filling.
        setGeometry(parentWidget()->rect());
    } else {
        QRect screen = m_screen;
        if (screen.isEmpty())
            screen = plat::OwnerScreenRect(this);
        setGeometry(screen.x(), screen.y(), screen.width(), std::max(100, screen.height() - 72));
    }
    PlaceSheet();
    m_sheet->UseFullClientRect();
    // The order of these two calls fixes the indexes ShowPage uses: 0 is the setup page, 1 the
    // record list.
    m_sheet->AddPage(&m_setupPage, CLiveSortDataDlg::IDD);
    m_sheet->AddPage(&m_recordListPage, CHistorySortDataDlg::IDD);
    SetButtonImage(IDC_SETUP_BUTTON, 257);
    SetButtonImage(IDC_LIST_BUTTON, 361);
    m_initialised = true;
    return true;
}

void CLHDataInfoDlg::SetButtonImage(int id, int bitmap) {
    const QImage image = plat::LoadBitmapResource(bitmap);
    // A bitmap that does not load leaves the button with the picture it had.
    if (!image.isNull())
        ItemAs<plat::ImageButton>(id)->SetImages(image, QImage(), QColor(255, 0, 255));
}

void CLHDataInfoDlg::ShowPage(int page) {
    m_sheet->SetCurSel(page);
    if (page == 0) {
        SetButtonImage(IDC_SETUP_BUTTON, 257);
        SetButtonImage(IDC_LIST_BUTTON, 361);
        m_setupPage.SendMessage(plat::WM_USER + 2, 0, 0);
    } else {
        SetButtonImage(IDC_LIST_BUTTON, 362);
        SetButtonImage(IDC_SETUP_BUTTON, 206);
    }
}

void CLHDataInfoDlg::PlaceSheet() {
    // The sheet starts just below the 24-pixel buttons. A host of 800 by 600 gives it 798 by 573,
    // and the lower bound of 10 keeps its size positive in a tiny window.
    if (m_sheet)
        MoveItem(IDC_SHEET, QRect(2, 25, std::max(10, width() - 2), std::max(10, height() - 27)));
}

void CLHDataInfoDlg::resizeEvent(QResizeEvent* event) {
    plat::Dialog::resizeEvent(event);
    PlaceSheet();
}

void CLHDataInfoDlg::SetMainWindow(plat::Window* mainWindow) {
    m_setupPage.SetMainWindow(mainWindow);
    m_recordListPage.SetMainWindow(mainWindow);
}
