// The setup tools' main windows on a screen smaller than the window: the window shrinks to the
// screen and two scroll bars move its children over the part that does not fit, in twenty steps.
// The window's frame, not only its inside, goes on the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScrollBar;
class QWidget;

class ScreenFit {
public:
    struct Options {
        int extraStepPixels = 0;     // added to each step
        bool scrollAfterFit = false; // children move to the new step at once
    };

    ScreenFit(QWidget& window, Options options);

    // The size the window was laid out for.
    void SetFullSize(const QSize& size) { m_fullSize = size; }
    const QSize& FullSize() const { return m_fullSize; }
    // How far the children are moved from where the full layout puts them.
    const QPoint& Offset() const { return m_offset; }

    // Moves the window to the corner of `area` (a screen's, in global coordinates), shrinks it
    // to the area and shows the scroll bars when it does not fit there with its frame;
    // otherwise nothing changes.
    void Fit(const QRect& area);
    // What the frame adds to the window's inside, as far as the window system tells it.
    QSize FrameBorder() const;
    QPoint Step() const;
    // Moves the children to the scroll bars' positions.
    void Scroll();

    QScrollBar* Vertical() const { return m_vScroll; }
    QScrollBar* Horizontal() const { return m_hScroll; }

private:
    QWidget& m_window;
    Options m_options;
    QSize m_fullSize;
    QPoint m_offset;
    QScrollBar* m_vScroll = nullptr;
    QScrollBar* m_hScroll = nullptr;
};
