/*
 * Shows how far a download has come and passes a cancel on to the page that started it.
 * ShowProgress attaches the dialog to the page's present window, resets count and bar and brings
 * it to the front. After that the caller drives the count and the bar through two separate calls.
 * Cancelling sends the page a message and hides the dialog; stopping the download is left to the
 * page.
 */
#include "setup/common/CDevProgress.h"

#include "setup/common/CSetupPage.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

// A null page is allowed: the dialog then has no parent and Cancel merely hides it.
CDevProgress::CDevProgress(plat::Window* page) : plat::Dialog(page ? page->window() : nullptr), m_page(page) {
    setWindowModality(Qt::NonModal);
    setFont(CSetupPage::DialogFont());
    setWindowTitle(QStringLiteral("File Download Status"));
    const QFont f = CSetupPage::DialogFont();
    auto* bar = AddControl(IDC_PROGRESS_BAR, new QProgressBar, plat::DialogUnitsToPixels(f, 10, 10, 200, 12));
    bar->setTextVisible(false);
    bar->setValue(0);
    AddControl(IDC_PROGRESS_TEXT, new QLabel(QStringLiteral("0 / 0")),
               plat::DialogUnitsToPixels(f, 10, 28, 120, 10));
    AddControl(IDC_PROGRESS_CANCEL, new QPushButton(QStringLiteral("Cancel")),
               plat::DialogUnitsToPixels(f, 160, 26, 50, 14));
    OnCommand(IDC_PROGRESS_CANCEL, [this] { OnBnClickedCancel(); });
    setFixedSize(plat::DialogUnitsToPixels(f, 0, 0, 220, 48).size());
}

void CDevProgress::Adopt() {
    // A page made before it was placed in its main window belongs to that window once it is.
    QWidget* owner = m_page ? m_page->window() : nullptr;
    if (owner && owner != this && parentWidget() != owner) {
        // setParent hides a widget and resets its position, so the position is saved and restored.
        // ShowProgress shows the dialog again afterwards, which is why it calls this first.
        const QPoint at = pos();
        setParent(owner, Qt::Dialog);
        move(at);
    }
}

void CDevProgress::ShowProgress() {
    Adopt();
    // Centred on the screen of the page's window, wherever that window is now.
    if (const QScreen* screen = plat::OwnerScreen(m_page ? static_cast<QWidget*>(m_page) : this))
        move(screen->availableGeometry().center() - rect().center());
    SetItemText(IDC_PROGRESS_TEXT, "0 / 0");
    SetRange(0, 0);
    show();
    // Without a window manager nothing else raises it or gives it the keyboard.
    raise();
    activateWindow();
    Item(IDC_PROGRESS_CANCEL)->setFocus(Qt::OtherFocusReason);
    Item(IDC_PROGRESS_BAR)->repaint();
}

void CDevProgress::SetProgress(int done, int total) {
    // Changes only the text; the bar moves through SetRange.
    SetItemText(IDC_PROGRESS_TEXT, std::to_string(done) + " / " + std::to_string(total));
}

void CDevProgress::SetRange(int maximum, int position) {
    auto* bar = ItemAs<QProgressBar>(IDC_PROGRESS_BAR);
    // A Qt progress bar with the range 0 to 0 shows a busy animation, so a maximum of 0 or less
    // becomes 1 and the bar stays empty.
    bar->setRange(0, maximum > 0 ? maximum : 1);
    // Clamped because QProgressBar ignores a value beyond its range: a position of 120 with a
    // maximum of 100 shows a full bar.
    bar->setValue(std::min(position, bar->maximum()));
    // Paints at once, without waiting for the event loop, which a busy download may not reach.
    bar->repaint();
}

void CDevProgress::OnBnClickedCancel() {
    if (m_page)
        m_page->SendMessage(WM_DOWNLOAD_CANCEL);
    hide();
}

void CDevProgress::OnCancel() {
    // Takes the same path as the button, so the page is told however the dialog is dismissed.
    OnBnClickedCancel();
}
