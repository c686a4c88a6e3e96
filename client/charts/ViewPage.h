// What the live view and the history view share: their mouse events reach the page's handlers
// in client coordinates, a held left button drags the trend chart of the chart-graphics mode by
// the rules a person expects of a drag, and a mode without a view paints its message.
#pragma once

#include "platform/ui/Window.h"

#include <QPoint>

class CDrawChartEx;
class QMouseEvent;

namespace plat {
class Dc;
} // namespace plat

class ViewPage : public plat::Dialog {
    Q_OBJECT
public:
    explicit ViewPage(QWidget* parent = nullptr);

    // ---- pointer (client coordinates); each does nothing unless the page takes it
    virtual void OnMouseMove(const QPoint& point, bool leftButton);
    virtual void OnLButtonDown(const QPoint& point);
    virtual void OnLButtonUp(const QPoint& point);
    virtual void OnLButtonDblClk(const QPoint& point);
    virtual void OnRButtonDown(const QPoint& point);
    virtual void OnRButtonDblClk(const QPoint& point);

    // Ends the chart's drag, begun by a press on the chart, at its release (or, were the
    // release taken elsewhere, at the next move without the button). A page that keeps state
    // for the drag (a held window) lets it go too.
    virtual void EndChartDrag();

protected:
    // One held drag: the pixels moved right between the points it reports.
    struct Drag {
        bool held = false;
        QPoint last;
        void Begin(const QPoint& at) {
            held = true;
            last = at;
        }
        int Step(const QPoint& at) {
            const int dx = at.x() - last.x();
            last = at;
            return dx;
        }
    };

    // The page's trend chart, a child control. Not owned.
    void SetTrendChart(CDrawChartEx* chart) { m_trendChart = chart; }
    // A left press in chart mode: a drag begins only on the shown chart; true when it did.
    bool BeginChartDrag(const QPoint& point);
    // A move in chart mode: true when it was a step of the held drag, which counts wherever the
    // pointer is, so that leaving the chart and coming back jumps nothing. False otherwise; the
    // page's tip is then the caller's.
    bool MoveChartDrag(const QPoint& point, bool leftButton);
    // Scrolls the shown samples of the page's current profile by a drag step of dx pixels;
    // true when they changed.
    virtual bool ScrollTrendChart(int dx) = 0;

    // A message in white across the middle of the black page, for a mode without a view.
    void PaintMessage(plat::Dc& dc, const char* text);

    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Not passed on: the default takes a double click for one more press, which would undo the
    // zoom or the enlarged chart it has just begun.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    Drag m_paneDrag;

private:
    using Handler = void (ViewPage::*)(const QPoint&);
    // The handler of the event's button, left or right, with the event's point.
    void ByButton(QMouseEvent* event, Handler left, Handler right);

    Drag m_chartDrag;
    CDrawChartEx* m_trendChart = nullptr;
};
