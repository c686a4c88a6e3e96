// A vertical gradient as a bitmap, shared by the chart panes and the thermometer elements.
#pragma once

#include "platform/gdi/Colour.h"

#include <QImage>

// A 32-bit bitmap of width x height whose bottom row is `bottomColour` and whose rows climb a
// 256-step ramp towards `topColour`, which the top row reaches within one step. Null for an
// empty size.
QImage CreateGradientBitmap(plat::COLORREF topColour, plat::COLORREF bottomColour, int width, int height);
