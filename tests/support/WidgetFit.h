// Whether a control's text shows whole where a person looks at it: a label's text inside its
// frame, the longest item of a drop-down inside the box's text field.
#pragma once

#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <initializer_list>

// Where the label's text falls in its parent's coordinates; wider than the label when it is cut.
inline QRect LabelTextRect(const QLabel& label) {
    const QSize text(label.fontMetrics().horizontalAdvance(label.text()), label.fontMetrics().height());
    const QRect r = label.geometry();
    QRect placed = QStyle::alignedRect(label.layoutDirection(), label.alignment(), text, r);
    if (text.width() > r.width())
        placed.setWidth(text.width());
    return placed;
}

// The group box of `parent` with that title, or null.
inline QGroupBox* GroupTitled(const QWidget& parent, const QString& title) {
    for (QGroupBox* group : parent.findChildren<QGroupBox*>())
        if (group->title() == title)
            return group;
    return nullptr;
}

// The room for text in the box and the width of its longest item.
inline int ComboTextRoom(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    return combo.style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
        .width();
}
inline int WidestComboItem(const QComboBox& combo) {
    int widest = 0;
    for (int i = 0; i < combo.count(); ++i)
        widest = std::max(widest, combo.fontMetrics().horizontalAdvance(combo.itemText(i)));
    return widest;
}

// The lamps of a page as a person sees them (the page painted into `shown`): inside the frame
// titled `frame`, each picture on the page's own colour, not on a white square, and the texts
// beside them whole inside that frame.
inline void ExpectLampsInFrame(const plat::Window& page, const QImage& shown, const QString& frame,
                               std::initializer_list<int> lamps, std::initializer_list<QString> texts) {
    QGroupBox* group = GroupTitled(page, frame);
    ASSERT_NE(group, nullptr) << frame.toStdString();
    for (int lamp : lamps) {
        SCOPED_TRACE(lamp);
        const QRect rect = page.ItemRect(lamp);
        EXPECT_TRUE(group->geometry().contains(rect));
        EXPECT_NE(shown.pixelColor(rect.topLeft()), QColor(Qt::white));
        EXPECT_EQ(shown.pixelColor(rect.topLeft()), shown.pixelColor(rect.topLeft() - QPoint(2, 0)));
    }
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QLabel* found = nullptr;
        for (const QLabel* label : page.findChildren<QLabel*>())
            if (label->text() == text)
                found = label;
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(group->geometry().contains(LabelTextRect(*found)));
        EXPECT_LE(LabelTextRect(*found).width(), found->width());
    }
}
