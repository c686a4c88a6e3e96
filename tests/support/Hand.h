// The left button as a person uses it: every event goes to the widget under the pointer in the
// top-level window, as QWidget::childAt finds it, and on to its parents when it ignores it.
// Unlike a real pointer it grabs nothing on a press: a move goes where the pointer is.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

class Hand {
public:
    explicit Hand(QWidget& top) : m_top(top) {}
    void Press(QPoint p) { Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void Move(QPoint p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void Release(QPoint p) { Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void Hover(QPoint p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

private:
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* target = m_top.childAt(p);
        if (!target)
            target = &m_top;
        QMouseEvent event(type, target->mapFrom(&m_top, p), m_top.mapToGlobal(p), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    QWidget& m_top;
};
