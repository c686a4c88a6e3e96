// The live view's pictures: profile and toolbar buttons, the LED lamps, and the buttons of its
// dialogs (split style, display mode, LED setup, cell overview, chart cell setup).
#pragma once

#include <QImage>
#include <QString>

#include <functional>

// `save` writes one picture to a path relative to the resources folder.
void MakeLivePictures(const std::function<void(const QImage&, const QString&)>& save);
