/*
 * Builds the window's controls in the constructor, starts the animation when the dialog
 * initialises, and passes a close on to the main window.
 */
#include "client/widgets/CProgress.h"

#include "client/widgets/CAnimatedPicture.h"

#include <QLabel>
#include <QProgressBar>

CProgress::CProgress(plat::Window* mainWindow, QWidget* parent)
    : plat::Dialog(parent), m_mainWindow(mainWindow), m_picture(new CAnimatedPicture) {
    setWindowTitle(QStringLiteral("Corvane"));
    resize(Scaled(0, 0, 320, 110).size());
    auto* bar = AddControl(IDC_PROGRESS_BAR, new QProgressBar, Scaled(20, 80, 280, 14));
    bar->hide();
    auto* message = AddControl(IDC_MESSAGE, new QLabel, Scaled(70, 30, 240, 20));
    message->setWordWrap(true);
    auto* second = AddControl(IDC_SECOND_TEXT, new QLabel, Scaled(70, 55, 240, 20));
    second->hide();
    AddControl(IDC_PICTURE, m_picture, Scaled(20, 24, 32, 32));
}

bool CProgress::OnInitDialog() {
    // A picture that fails to load is not started, and the dialog opens all the same.
    if (m_picture->LoadFromResource(kPictureResource))
        m_picture->Start();
    return true;
}

void CProgress::SetMessage(const std::string& text) {
    SetItemText(IDC_MESSAGE, text);
}

void CProgress::OnClose() {
    // The main window is told before the base class handles the close; without a main window only
    // the base handling runs.
    if (m_mainWindow)
        m_mainWindow->SendMessage(WM_PROGRESS_CLOSE, 0, 1);
    plat::Dialog::OnClose();
}
