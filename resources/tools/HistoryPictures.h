// The history view's pictures: its toolbar buttons (query, select chart, import, export).
#pragma once

#include <QImage>
#include <QString>

#include <functional>

// `save` writes one picture to a path relative to the resources folder.
void MakeHistoryPictures(const std::function<void(const QImage&, const QString&)>& save);
