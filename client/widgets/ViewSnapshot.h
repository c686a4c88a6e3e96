// The snapshot command of the live and history views: the view's own pixels (not the screen's)
// written beside the program under `fileName`, then, when the person picks a place, there too.
// Each file is written in the format its name says (JPEG for a name without a known one).
#pragma once

#include <QImage>

#include <string>

class QWidget;

// False when the image is empty or the file cannot be written.
bool SaveImageAs(const QImage& image, const std::string& path);

void SaveViewSnapshot(QWidget* view, const std::string& fileName);
