/*
 * Fixes the face name and passes the other values through unchanged.
 */
#include "client/widgets/CreateCalibriFont.h"

void CreateCalibriFont(plat::Font& font, int height, int width, int weight) {
    font.Create(height, width, weight, "Calibri");
}
