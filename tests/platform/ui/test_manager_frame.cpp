// Top-level windows on a real X server under a window manager that frames them in two steps, as
// openbox does (support/FramingManager.h): what Qt reads of the frame between the two steps
// stays wrong until the window next moves, and the windows must still know their frame, lie
// inside the screen with it and centre dialogs on it.
#include "platform/ui/Window.h"
#include "support/FramingManager.h"
#include "support/XvfbScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The X server and its manager, there before the test program makes its application.
xvfb::Server g_Screen(1366, 768);
FramingManager g_Manager(g_Screen.Display());

const QMargins kFrame(1, 20, 1, 5); // left, top, right, bottom: openbox's own

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// Runs the application and the manager until `done`; the time-out only bounds a failure.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        g_Manager.Handle();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A main window as the programs open theirs: 1024 x 768 with its frame at the screen's corner,
// placed before the frame is known.
class CornerWindow : public plat::Dialog {
protected:
    bool OnInitDialog() override {
        resize(QSize(1024, 768) - plat::FrameBorder(*this));
        plat::MoveFrame(*this, QPoint(0, 0));
        return true;
    }
};

class SmallDialog : public plat::Dialog {
public:
    explicit SmallDialog(QWidget* owner) : plat::Dialog(owner) { resize(200, 100); }
};

class LateFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(g_Screen.Display().empty()) << "Xvfb did not start (scripts/install-deps)";
        ASSERT_TRUE(g_Manager.Running()) << "no window manager of the test's own";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }
    // Once the shown `window` is in the manager's frame of 1 x 1 and Qt has mapped it, Qt is
    // asked for its frame, as the window's own looks ask; the manager frames it after that.
    static xcb_window_t FrameLate(QWidget& window) {
        const auto id = static_cast<xcb_window_t>(window.winId());
        EXPECT_TRUE(RunUntil([&] { return g_Manager.Manages(id) && window.testAttribute(Qt::WA_Mapped); }));
        (void)window.frameGeometry();
        g_Manager.Frame(id, kFrame);
        EXPECT_TRUE(RunUntil([&] { return plat::ManagerFrame(window) == kFrame; }));
        return id;
    }
};

TEST_F(LateFrames, AreTheManagersWhateverQtReadWhileItFramed) {
    QWidget window;
    const QRect inside(200, 150, 400, 300);
    window.setGeometry(inside);
    window.show();
    const xcb_window_t id = FrameLate(window);
    ASSERT_TRUE(RunUntil([&] { return window.geometry() == inside; })) << Text(window.geometry());
    EXPECT_EQ(Text(plat::FrameGeometry(window)), Text(inside.marginsAdded(kFrame)));
    const QSize border = plat::FrameBorder(window);
    EXPECT_EQ(border.width(), 2);
    EXPECT_EQ(border.height(), 25);

    // A move puts the frame's corner where it is asked.
    plat::MoveFrame(window, QPoint(10, 0));
    EXPECT_TRUE(RunUntil([&] { return g_Manager.Outside(id).topLeft() == QPoint(10, 0); }))
        << "the frame is at " << Text(g_Manager.Outside(id));
}

TEST_F(LateFrames, AWindowAtTheScreensCornerComesInsideTheScreenWithItsFrame) {
    CornerWindow window;
    window.BeginRun();
    const xcb_window_t id = FrameLate(window);
    const QRect screen(0, 0, 1366, 768);
    EXPECT_TRUE(RunUntil([&] { return screen.contains(g_Manager.Outside(id)); }))
        << "the frame is at " << Text(g_Manager.Outside(id));
    // At the corner with its frame, shrunk only where it did not fit: in height.
    EXPECT_EQ(Text(g_Manager.Inside(id)), "1,20 1024x743");
    window.FinishRun();
}

TEST_F(LateFrames, ADialogCentresOnItsOwnersFrame) {
    QWidget owner;
    const QRect inside(300, 200, 600, 400);
    owner.setGeometry(inside);
    owner.show();
    FrameLate(owner);
    ASSERT_TRUE(RunUntil([&] { return owner.geometry() == inside; })) << Text(owner.geometry());

    SmallDialog dialog(&owner);
    dialog.BeginRun();
    const auto id = static_cast<xcb_window_t>(dialog.winId());
    ASSERT_TRUE(RunUntil([&] { return g_Manager.Manages(id); }));
    g_Manager.Frame(id, kFrame);
    const QPoint centre = inside.marginsAdded(kFrame).center();
    // Its frame on the centre of the owner's, but for the frame it could not know of when it
    // was placed.
    EXPECT_TRUE(RunUntil([&] {
        const QPoint off = g_Manager.Outside(id).center() - centre;
        return std::abs(off.x()) <= 2 && std::abs(off.y()) <= 13;
    })) << "the dialog is at "
        << Text(g_Manager.Outside(id)) << ", its owner at " << Text(inside.marginsAdded(kFrame));
    dialog.FinishRun();
}

} // namespace
