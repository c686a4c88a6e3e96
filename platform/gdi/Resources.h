// The programs' numbered pictures and data resources, kept as files under resources/:
// bitmaps as resources/bitmaps/<id>.png or .bmp (or resources/png/<id>.png), other kinds under their kind's
// name in lower case (resources/cartoon/560.gif, resources/png/570.png). A picture may instead be drawn by
// code registered under its number.
#pragma once

#include <QImage>

#include <functional>
#include <string>

namespace plat {

// The resources folder in use: the one set by SetResourceFolder, else $CORVANE_RESOURCES, else
// "resources" beside the executable, else the install's (<prefix>/share/corvane/resources), else
// the source tree's.
std::string ResourceFolder();
void SetResourceFolder(const std::string& folder); // empty restores the search

// A null image when the resource is missing or does not decode.
QImage LoadBitmapResource(int id);
// Raw bytes of resource `id` of `type` ("CARTOON", "PNG"); false when missing.
bool LoadResourceData(const std::string& type, int id, std::string& bytes);
// Draws picture `id` in code; takes precedence over a file. An empty function removes it.
void RegisterBitmapResource(int id, std::function<QImage()> draw);

} // namespace plat
