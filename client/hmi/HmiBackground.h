// A background picture as the HMI page and the background dialog show it: the file read once
// for each new path, stretched once for each new size, and a plain fill where the file cannot
// be read. Painting never reads the file again.
#pragma once

#include "platform/gdi/Colour.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Rect.h"

#include <QImage>

#include <string>

class HmiBackground {
public:
    // Draws the picture of `path` stretched over `target`, or fills `target` with `fallback`
    // when there is no picture (no path, a missing or unreadable file).
    void Draw(plat::Dc& dc, const plat::Rect& target, const std::string& path, plat::COLORREF fallback);
    // The next Draw reads the file again (the path was set anew).
    void Forget();
    // How many times a file was read; for the tests of the caching.
    int Loads() const { return m_loads; }

private:
    std::string m_path;
    bool m_loaded = false;
    QImage m_picture;
    QImage m_scaled;
    int m_loads = 0;
};
