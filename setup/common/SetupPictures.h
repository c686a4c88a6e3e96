// The pictures of the setup tools' pages, drawn in code and registered under their numbers:
// 132 the grey lamp (unlit, and the failure picture), 133 the green lamp (lit, and the success
// picture), 134 and 135 the small set button under the pointer and at rest.
#pragma once

#include <QImage>

inline constexpr int IDB_LAMP_OFF = 132;
inline constexpr int IDB_LAMP_ON = 133;
inline constexpr int IDB_SET_HOVER = 134;
inline constexpr int IDB_SET_NORMAL = 135;

// Registers the drawings once; later calls do nothing.
void RegisterSetupPictures();
// The picture `id` (registering the drawings first).
QImage SetupPicture(int id);

namespace plat {
class ImageButton;
}
// A set button with its two pictures; white is the transparent colour.
void SetSetButtonPictures(plat::ImageButton& button);
