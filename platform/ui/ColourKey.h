// Pictures drawn with one colour keyed out. The key colour goes; so does what antialiasing mixed
// of it into the picture's edges: an edge pixel that is a blend of the key and a colour beside
// it takes that colour with the blend's coverage as its opacity, so no key-coloured fringe shows
// whatever the picture is scaled to.
#pragma once

#include <QColor>
#include <QImage>

namespace plat {

// ARGB32 (not premultiplied): key pixels transparent, blended edge pixels unmixed.
QImage KeyOut(const QImage& image, QRgb key);

} // namespace plat
