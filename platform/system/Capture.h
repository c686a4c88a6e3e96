// Capture of the program's own window pixels, for the client's screen capture. Only the
// window is read, never the rest of the screen.
#pragma once

#include <QImage>
#include <QRect>

class QWidget;

namespace plat {

// `rect` in the window's coordinates, clipped to the window; an empty rect takes the whole
// window. A null image when there is no window.
QImage CaptureWindow(QWidget* w, const QRect& rect);

} // namespace plat
