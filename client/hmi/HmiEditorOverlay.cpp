/*
 * Keeps a child pane as large as its host by filtering the host's resize events, and hands its
 * painting to the callback given at construction. It stays hidden until ShowOnTop.
 */
#include "client/hmi/HmiEditorOverlay.h"

#include "platform/gdi/Dc.h"

#include <QEvent>
#include <QPainter>

HmiEditorOverlay::HmiEditorOverlay(QWidget* host, std::function<void(plat::Dc&)> paint)
    : QWidget(host), m_paint(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(host->rect());
    host->installEventFilter(this);
    hide();
}

HmiEditorOverlay::~HmiEditorOverlay() {
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

void HmiEditorOverlay::ShowOnTop() {
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
}

void HmiEditorOverlay::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    plat::Dc dc(painter);
    if (m_paint)
        m_paint(dc);
}

bool HmiEditorOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is only watched here; the base class lets it go on to the host.
    return QWidget::eventFilter(watched, event);
}
