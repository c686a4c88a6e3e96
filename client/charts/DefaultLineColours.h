// The default colours of chart lines 1 to 8, shared by the trend chart, its legend and the
// chart-graphics settings dialog.
#pragma once

#include "platform/gdi/Colour.h"

#include <array>

inline constexpr std::array<plat::COLORREF, 8> DefaultLineColours = {
    plat::RGB(206, 103, 0),  plat::RGB(0, 128, 0), plat::RGB(166, 0, 0),   plat::RGB(159, 159, 0),
    plat::RGB(75, 150, 150), plat::RGB(0, 193, 0), plat::RGB(0, 118, 174), plat::RGB(140, 0, 70)};
