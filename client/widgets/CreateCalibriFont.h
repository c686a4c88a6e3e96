// The client's one way to make its fonts: face Calibri (served by Carlito) by GDI height,
// width and weight.
#pragma once

#include "platform/gdi/Font.h"

// Makes the font into `font` (released first); the caller releases it. When the font cannot
// be made the object stays empty.
void CreateCalibriFont(plat::Font& font, int height, int width, int weight);
