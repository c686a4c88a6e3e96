/*
 * Building a TextPair sets the display mode under ChartGroupingEntry to 0.
 */
#include "client/core/TextPair.h"

#include "client/core/ProfileFolders.h"

TextPair::TextPair() {
    ProfileDisplayModes[ChartGroupingEntry] = 0;
}
