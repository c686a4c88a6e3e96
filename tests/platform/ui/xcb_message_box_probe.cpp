// Run on an X server without a window manager (xcb_message_box.sh): a message box of an owner
// that stands off the screen's middle, and one without an owner while that window is the modal
// one (as the program's main window is), must each open centred on that window. Prints what it saw; exits 1
// when one is not.
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

int g_Faults = 0;

// Waits for the box to be on the screen, looks where it is, then closes it.
void LookAtTheBox(const QWidget& owner, const char* which) {
    QTimer::singleShot(0, [&owner, which] {
        QMessageBox* box = nullptr;
        for (int waited = 0; !box && waited < 10000; waited += 20) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                    box = b;
            if (!box)
                QTest::qWait(20);
        }
        if (!box || !QTest::qWaitForWindowExposed(box, 10000)) {
            std::printf("%s: no message box came up\n", which);
            ++g_Faults;
            QApplication::exit(1);
            return;
        }
        // Let it take its final size and place.
        QTest::qWait(100);
        const QPoint boxCentre = box->frameGeometry().center();
        const QPoint ownerCentre = owner.frameGeometry().center();
        const QPoint off = boxCentre - ownerCentre;
        std::printf("%s: owner centre %d,%d, box centre %d,%d\n", which, ownerCentre.x(), ownerCentre.y(),
                    boxCentre.x(), boxCentre.y());
        if (std::abs(off.x()) > 2 || std::abs(off.y()) > 2)
            ++g_Faults;
        box->done(QMessageBox::Ok);
    });
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Owner"));
    owner.setGeometry(1100, 560, 420, 300);
    // As the program's main window runs: modal, in front of everything of the program.
    owner.setWindowModality(Qt::ApplicationModal);
    owner.show();
    if (!QTest::qWaitForWindowExposed(&owner, 10000)) {
        std::printf("the owner did not show\n");
        return 1;
    }
    LookAtTheBox(owner, "owned");
    plat::MessageBox(&owner,
                     "The first line of a message.\nA second line, somewhat longer than the first one.",
                     "Probe", plat::MB_YESNO | plat::MB_ICONWARNING);
    LookAtTheBox(owner, "unowned, under the modal window");
    plat::MessageBox(nullptr, "A message of the program.", "Probe");
    return g_Faults == 0 ? 0 : 1;
}
