// The HMI pages' pictures: the lamp states, the element kind chooser's buttons, the page
// editor's toolbar and the buttons of the element dialogs (numbers of client/hmi/HmiPictures.h).
#pragma once

#include <QImage>
#include <QString>

#include <functional>

// `save` writes one picture to a path relative to the resources folder.
void MakeHmiPictures(const std::function<void(const QImage&, const QString&)>& save);
