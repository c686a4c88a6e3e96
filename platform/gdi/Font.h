// A font chosen the GDI way: height (negative = character height in pixels, positive = cell
// height, 0 = default), average character width (0 = the face's own), weight (400 normal, 700
// bold) and face name. "Calibri" is served by Carlito, which has its metrics.
#pragma once

#include <QFont>

#include <string>

namespace plat {

inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

class Font {
public:
    Font() = default;

    // escapement in tenths of a degree, counter-clockwise. Always succeeds for a non-empty face;
    // false leaves the font empty.
    bool Create(int height, int width, int weight, const std::string& face, bool italic = false,
                bool underline = false, bool strikeOut = false, int escapement = 0);
    void Release() { *this = Font(); }
    bool IsNull() const { return m_null; }

    const QFont& ToQFont() const { return m_font; }
    int Height() const { return m_height; }
    int Width() const { return m_width; }
    int Weight() const { return m_weight; }
    int Escapement() const { return m_escapement; }
    const std::string& Face() const { return m_face; }

    // The installed family that stands in for a face name ("Calibri" -> "Carlito").
    static QString MapFamily(const std::string& face);

private:
    QFont m_font;
    bool m_null = true;
    int m_height = 0;
    int m_width = 0;
    int m_weight = FW_NORMAL;
    int m_escapement = 0;
    std::string m_face;
};

} // namespace plat
