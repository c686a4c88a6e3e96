/*
 * Constructing a pair writes 0 to one shared ProfileDisplayModes entry.
 */
#include "client/settings/TextPair.h"

#include "client/settings/ProfileFolders.h"

TextPair::TextPair() {
    ProfileDisplayModes[ChartGroupingEntry] = 0;
}
