// What a person meets on a screen, for the window tests of every program: the pointer at a
// button's centre reaches that button (nothing laid over it takes the click), and a window
// lies inside its screen with all its buttons. The test programs that include this run on two
// offscreen screens side by side, 1366 x 768 and 1920 x 1080 (screens.json); clicks go to the
// widget found at the point, as a real pointer's do.
#pragma once

#include "platform/ui/ImageButton.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

namespace screens {

// Before the application is made: the test main only sets the platform when none is set.
inline const bool kTwoScreens = [] {
    const std::string platform =
        "offscreen:configfile=" + std::string(CORVANE_SOURCE_DIR) + "/tests/support/screens.json";
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    return true;
}();

inline std::string Name(const QScreen* screen) {
    return std::to_string(screen->geometry().width()) + "x" + std::to_string(screen->geometry().height());
}

inline std::string Describe(const QWidget* w) {
    if (!w)
        return "nothing";
    std::string text = w->metaObject()->className();
    const QVariant id = w->property("plat_id");
    if (id.isValid())
        text += " " + std::to_string(id.toInt());
    if (auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        text += " \"" + button->text().toStdString() + "\"";
    if (!w->toolTip().isEmpty())
        text += " (" + w->toolTip().toStdString() + ")";
    return text;
}

inline std::string Text(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

// The widget that a pointer at `global` meets in the top-level window of `any`.
inline QWidget* WidgetAt(QWidget& any, const QPoint& global) {
    QWidget& top = *any.window();
    QWidget* hit = top.childAt(top.mapFromGlobal(global));
    return hit ? hit : &top;
}

inline bool IsOrHolds(const QWidget* outer, const QWidget* inner) {
    return inner && (inner == outer || outer->isAncestorOf(inner));
}

// The buttons a person can see and press in the top-level window of `any`.
inline std::vector<QAbstractButton*> ShownButtons(QWidget& any) {
    QWidget& top = *any.window();
    std::vector<QAbstractButton*> shown;
    for (QAbstractButton* b : top.findChildren<QAbstractButton*>())
        if (b->window() == &top && b->isVisibleTo(&top) && b->isEnabled() && b->width() > 0 &&
            b->height() > 0)
            shown.push_back(b);
    return shown;
}

// Every shown button that the pointer at its centre does not reach, with what it meets there.
inline std::vector<std::string> Unclickable(QWidget& any) {
    std::vector<std::string> faults;
    for (QAbstractButton* b : ShownButtons(any)) {
        const QPoint centre = b->mapToGlobal(b->rect().center());
        QWidget* hit = WidgetAt(any, centre);
        if (!IsOrHolds(b, hit))
            faults.push_back(Describe(b) + " is covered by " + Describe(hit));
    }
    return faults;
}

// Where the window or one of its shown buttons reaches past the screen it is on.
inline std::vector<std::string> OffScreen(QWidget& any) {
    QWidget& top = *any.window();
    std::vector<std::string> faults;
    const QScreen* screen = top.screen();
    if (!screen)
        return {"no screen"};
    const QRect area = screen->geometry();
    if (!area.contains(plat::FrameGeometry(top)))
        faults.push_back(std::string(top.metaObject()->className()) + " runs off the screen");
    for (QAbstractButton* b : ShownButtons(top)) {
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        if (!area.contains(r))
            faults.push_back(Describe(b) + " lies off the screen");
        // Cut by its own parent: the part outside never shows.
        if (QWidget* parent = b->parentWidget(); parent && !parent->rect().contains(b->geometry()))
            faults.push_back(Describe(b) + " at " + Text(b->geometry()) + " reaches past " +
                             Describe(parent) + " of " + Text(parent->rect()));
    }
    return faults;
}

// Both checks, for one window: what a test expects to be empty.
inline std::vector<std::string> Faults(QWidget& any) {
    std::vector<std::string> faults = Unclickable(any);
    for (std::string& f : OffScreen(any))
        faults.push_back(std::move(f));
    return faults;
}

// The faults of a dialog that is up, each named after its class: its own (Faults) and a screen
// other than the one of the window it belongs to.
inline std::vector<std::string> DialogFaults(plat::Dialog& d, const QScreen* ownerScreen) {
    QCoreApplication::processEvents();
    const std::string name = typeid(d).name();
    std::vector<std::string> faults;
    for (const std::string& f : Faults(d))
        faults.push_back(name + ": " + f);
    if (d.screen() != ownerScreen)
        faults.push_back(name + ": opens on another screen");
    return faults;
}

inline std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

// The pointer over the centre of `target` and a click there, delivered to whatever lies there.
// True when that was `target` (or a child of it).
inline bool Click(QWidget& target, Qt::MouseButton button = Qt::LeftButton, bool twice = false) {
    const QPoint global = target.mapToGlobal(target.rect().center());
    QWidget* hit = WidgetAt(target, global);
    const QPoint local = hit->mapFromGlobal(global);
    QTest::mouseMove(hit, local);
    if (twice)
        QTest::mouseDClick(hit, button, {}, local);
    else
        QTest::mouseClick(hit, button, {}, local);
    return IsOrHolds(&target, hit);
}

// A double click at `global` on whatever lies there in the window of `any`, as a window system
// delivers it (press, release, double click, release: QTest's double click alone sends neither
// press nor release); returns what it hit.
inline QWidget* DoubleClickAt(QWidget& any, const QPoint& global, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* hit = WidgetAt(any, global);
    const QPoint local = hit->mapFromGlobal(global);
    QTest::mouseMove(hit, local);
    QTest::mousePress(hit, button, {}, local);
    QTest::mouseRelease(hit, button, {}, local);
    QTest::mouseDClick(hit, button, {}, local);
    QTest::mouseRelease(hit, button, {}, local);
    return hit;
}

// A click at `local` of `target`, delivered to whatever lies there; true when that was `target`
// (or a child of it).
inline bool ClickAt(QWidget& target, const QPoint& local) {
    const QPoint global = target.mapToGlobal(local);
    QWidget* hit = WidgetAt(target, global);
    QTest::mouseMove(hit, hit->mapFromGlobal(global));
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFromGlobal(global));
    return IsOrHolds(&target, hit);
}

// The pointer resting on a picture button: true when it shows its hover picture (or has none).
inline bool Hovers(plat::ImageButton& button) {
    const QPoint global = button.mapToGlobal(button.rect().center());
    QWidget* hit = WidgetAt(button, global);
    // From beside the button onto it, so that the pointer enters it whatever came before.
    QWidget& top = *button.window();
    QTest::mouseMove(&top, top.mapFromGlobal(button.mapToGlobal(QPoint(-2, button.height() + 2))));
    QTest::mouseMove(hit, hit->mapFromGlobal(global));
    return !button.HasHoverPicture() || button.ShowsHoverPicture();
}

} // namespace screens
