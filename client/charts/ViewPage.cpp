/*
 * Routes Qt mouse events to overridable page handlers, keeps the state of a chart drag and paints
 * a plain message. The handlers are empty here, so a derived page reacts only to what it
 * overrides. A drag runs from BeginChartDrag through repeated MoveChartDrag calls to EndChartDrag,
 * and the derived page's ScrollTrendChart turns each step into a change of the shown samples.
 */
#include "client/charts/ViewPage.h"

#include "client/charts/CDrawChartEx.h"
#include "client/widgets/CreateCalibriFont.h"
#include "platform/gdi/Dc.h"

#include <QMouseEvent>

ViewPage::ViewPage(QWidget* parent) : plat::Dialog(parent) {}

void ViewPage::OnMouseMove(const QPoint&, bool) {}
void ViewPage::OnLButtonDown(const QPoint&) {}
void ViewPage::OnLButtonUp(const QPoint&) {}
void ViewPage::OnLButtonDblClk(const QPoint&) {}
void ViewPage::OnRButtonDown(const QPoint&) {}
void ViewPage::OnRButtonDblClk(const QPoint&) {}

void ViewPage::EndChartDrag() {
    m_chartDrag.held = false;
}

bool ViewPage::BeginChartDrag(const QPoint& point) {
    if (!m_trendChart || m_trendChart->isHidden() || !m_trendChart->geometry().contains(point))
        return false;
    // Measured in the chart's own coordinates, without the odd pixel of the last drag.
    m_chartDrag.Begin(point - m_trendChart->pos());
    m_trendChart->BeginDrag();
    return true;
}

bool ViewPage::MoveChartDrag(const QPoint& point, bool leftButton) {
    // A release the page never saw (a dialog took it) ends the drag at the next move.
    if (m_chartDrag.held && !leftButton)
        EndChartDrag();
    // Tested after the release check above, since that may just have ended the drag; the caller
    // then gets false and can treat the move as a plain one.
    if (!m_chartDrag.held || !m_trendChart)
        return false;
    // Step gives the distance since the last call, not since the press: from x 40, moves to 47 and
    // 45 yield 7 and -2. The chart is repainted only when its samples changed.
    if (ScrollTrendChart(m_chartDrag.Step(point - m_trendChart->pos())))
        InvalidateWindow(m_trendChart);
    return true;
}

void ViewPage::PaintMessage(plat::Dc& dc, const char* text) {
    const plat::Rect client = plat::Rect::FromQRect(rect());
    dc.FillSolidRect(client, plat::RGB(0, 0, 0));
    plat::Font font;
    CreateCalibriFont(font, 30, 0, plat::FW_NORMAL);
    dc.SelectFont(font);
    dc.SetTextAlign(plat::TA_CENTER);
    dc.SetTextColor(plat::RGB(255, 255, 255));
    dc.SetBkMode(plat::TRANSPARENT);
    dc.TextOut(client.Width() / 2, client.Height() / 2, text);
}

// Buttons other than left and right reach neither handler.
void ViewPage::ByButton(QMouseEvent* event, Handler left, Handler right) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        (this->*left)(point);
    else if (event->button() == Qt::RightButton)
        (this->*right)(point);
}

void ViewPage::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint(), event->buttons() & Qt::LeftButton);
    plat::Dialog::mouseMoveEvent(event);
}

void ViewPage::mousePressEvent(QMouseEvent* event) {
    ByButton(event, &ViewPage::OnLButtonDown, &ViewPage::OnRButtonDown);
    plat::Dialog::mousePressEvent(event);
}

void ViewPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->position().toPoint());
    plat::Dialog::mouseReleaseEvent(event);
}

void ViewPage::mouseDoubleClickEvent(QMouseEvent* event) {
    ByButton(event, &ViewPage::OnLButtonDblClk, &ViewPage::OnRButtonDblClk);
    event->accept();
}
