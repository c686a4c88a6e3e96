// The "File Download Status" dialog driven as a person would: a click at the centre of "Cancel"
// and Escape, both through the window system, so that a window blocking the dialog (a modal main
// window it does not belong to) swallows them as it would a real pointer and keyboard.
#pragma once

#include "setup/common/CDevProgress.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

// The main window runs modally, as the programs run it.
inline void RunAsModalMainWindow(QWidget& main) {
    main.hide();
    main.setWindowModality(Qt::ApplicationModal);
    main.show();
}

inline QPoint CancelCentre(CDevProgress& dialog) {
    QWidget* button = dialog.Item(IDC_PROGRESS_CANCEL);
    return button->mapTo(&dialog, button->rect().center());
}

// Cancel is shown, enabled, and what lies at its centre.
inline void ExpectCancelReachable(CDevProgress& dialog) {
    QWidget* button = dialog.Item(IDC_PROGRESS_CANCEL);
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isWindow());
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(dialog.childAt(CancelCentre(dialog)), button);
    EXPECT_EQ(QApplication::widgetAt(dialog.mapToGlobal(CancelCentre(dialog))), button);
    EXPECT_EQ(dialog.focusWidget(), button) << "Escape and Space reach it without a click first";
}

inline void ClickCancelAtCentre(CDevProgress& dialog) {
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, CancelCentre(dialog));
}

inline void PressKey(CDevProgress& dialog, Qt::Key key) {
    QTest::keyClick(dialog.windowHandle(), key);
}
