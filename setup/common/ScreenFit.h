// The setup tools' main windows on a screen smaller than the window: the window shrinks to the
// screen and two scroll bars move its children over the part that does not fit, in twenty steps.
#pragma once

#include <QPoint>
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

    // Shrinks the window to `available` and shows the scroll bars when the full size does not
    // fit; otherwise nothing changes.
    void Fit(const QSize& available);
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
