/*
 * Makes a window usable on an area too small for it, by shrinking it and shifting its children
 * under two scroll bars. Fit does nothing while the full size and the frame fit; otherwise it
 * resizes the window and creates the bars the first time they are needed. A change of a bar's
 * value runs Scroll, which multiplies the bar values by Step and moves the direct children by the
 * difference from m_offset. SetFullSize has to come before Fit, since the size test and the step
 * both depend on it.
 */
#include "setup/common/ScreenFit.h"

#include "platform/ui/Window.h"

#include <QScrollBar>
#include <QWidget>

#include <algorithm>

ScreenFit::ScreenFit(QWidget& window, Options options) : m_window(window), m_options(options) {}

QSize ScreenFit::FrameBorder() const {
    return plat::FrameBorder(m_window);
}

void ScreenFit::Fit(const QRect& area) {
    const QSize available = area.size() - FrameBorder();
    if (m_fullSize.width() <= available.width() && m_fullSize.height() <= available.height())
        return;
    m_window.resize(m_fullSize.boundedTo(available));
    plat::MoveFrame(m_window, area.topLeft());
    // Twenty steps over the part that does not fit, one per line, five per page.
    for (QScrollBar** bar : {&m_vScroll, &m_hScroll}) {
        if (!*bar) {
            *bar = new QScrollBar(bar == &m_vScroll ? Qt::Vertical : Qt::Horizontal, &m_window);
            (*bar)->setRange(0, 20);
            (*bar)->setSingleStep(1);
            (*bar)->setPageStep(5);
            QObject::connect(*bar, &QScrollBar::valueChanged, &m_window, [this] { Scroll(); });
        }
        (*bar)->show();
        (*bar)->raise();
    }
    const int thick = m_vScroll->sizeHint().width();
    const int w = m_window.width(), h = m_window.height();
    m_vScroll->setGeometry(w - thick, 0, thick, h - thick);
    m_hScroll->setGeometry(0, h - thick, w - thick, thick);
    if (m_options.scrollAfterFit)
        Scroll();
}

QPoint ScreenFit::Step() const {
    // Whole-number division drops the remainder: 219 hidden pixels give 10 a step, so twenty steps
    // reach 200; with extraStepPixels at 1 they reach 220.
    return QPoint(std::max(0, m_fullSize.width() - m_window.width()) / 20 + m_options.extraStepPixels,
                  std::max(0, m_fullSize.height() - m_window.height()) / 20 + m_options.extraStepPixels);
}

void ScreenFit::Scroll() {
    const QPoint step = Step();
    const QPoint offset(m_hScroll ? m_hScroll->value() * step.x() : 0,
                        m_vScroll ? m_vScroll->value() * step.y() : 0);
    // Children move by the change alone, so their laid-out positions need not be stored; m_offset
    // has to follow each move.
    const QPoint delta = m_offset - offset;
    if (delta.isNull())
        return;
    m_offset = offset;
    for (QWidget* child : m_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != m_vScroll && child != m_hScroll)
            child->move(child->pos() + delta);
}
