/*
 * Holds the fixed table of element kinds and answers lookups by kind number, class name or class
 * index, creates elements, and fits stored rectangles to a kind's limits. The kind number is a
 * position in two parallel tables, one of properties and one of maker functions, so both must keep
 * the same order. The class index is a separate numbering and is found by searching. A lookup that
 * finds nothing returns null.
 */
#include "client/hmi/ElementKinds.h"

#include "client/hmi/CArea.h"
#include "client/hmi/CBarchart.h"
#include "client/hmi/CCurve.h"
#include "client/hmi/CGraduate.h"
#include "client/hmi/CGraduateEx.h"
#include "client/hmi/CLamp.h"
#include "client/hmi/CLampEx.h"
#include "client/hmi/CMeter.h"
#include "client/hmi/CPie.h"
#include "client/hmi/CRainbowFan.h"
#include "client/hmi/CRelayOutLamp.h"
#include "client/hmi/CRelayOutLampEx.h"
#include "client/hmi/CTemperature.h"
#include "client/hmi/CTemperatureEx.h"
#include "client/hmi/CText.h"
#include "client/hmi/CWind.h"
#include "client/hmi/CWindDirection.h"

#include <algorithm>
#include <cstdint>

namespace {

using K = ElementKeySet;

// kind, class, window text, size, tracker minimum and maximum, placement edges, key set, load order
const ElementKind Kinds[ElementKindCount] = {
    {1, "CText", "CText", 105, 50, 105, 50, 105, 50, 150, 30, K::Text, 1},
    {2, "CLamp", "Curve", 35, 35, 35, 35, 35, 35, 35, 35, K::Lamp, 0},
    {3, "CRainbowFan", "CRainbow", 150, 140, 150, 140, 500, 500, 150, 140, K::Analog, 3},
    {4, "CPie", "CPie", 150, 140, 150, 140, 500, 500, 150, 140, K::Analog, 4},
    {5, "CBarchart", "CBar", 250, 140, 250, 140, 400, 300, 220, 140, K::Analog, 6},
    {6, "CCurve", "CCurve", 250, 140, 250, 140, 400, 300, 220, 140, K::Analog, 5},
    {7, "CArea", "CArea", 250, 140, 250, 140, 400, 300, 220, 140, K::Analog, 7},
    {8, "CTemperature", "CTemperature", 150, 210, 150, 210, 200, 500, 150, 210, K::Analog, 2},
    {9, "CWind", "CWind", 150, 140, 150, 140, 500, 500, 150, 140, K::Wind, 8},
    {10, "CMeter", "CMeter", 150, 140, 150, 140, 500, 500, 150, 140, K::Analog, 9},
    {11, "CWindDirection", "CWindDirection", 150, 140, 150, 140, 500, 500, 150, 140, K::Analog, 10},
    {12, "CGraduate", "CGraduate", 150, 210, 150, 210, 200, 500, 150, 210, K::Analog, 12},
    {13, "CTemperatureEx", "CTemperature", 150, 210, 150, 210, 200, 500, 150, 210, K::Analog, 11},
    {14, "CGraduateEx", "CGraduateEx", 150, 210, 150, 210, 200, 500, 150, 210, K::Analog, 13},
    {15, "CLampEx", "Curve", 35, 35, 35, 35, 35, 35, 35, 35, K::Lamp, 14},
    {16, "CRelayOutLamp", "Curve", 35, 35, 35, 35, 35, 35, 35, 35, K::Lamp, 15},
    {17, "CRelayOutLampEx", "Curve", 35, 35, 35, 35, 35, 35, 35, 35, K::Lamp, 16},
};

// Gives every class a function of one signature, so the makers fit in a plain array; T must derive
// from CDrawElement and need no constructor arguments.
template <class T> std::unique_ptr<CDrawElement> Make() {
    return std::make_unique<T>();
}

using Maker = std::unique_ptr<CDrawElement> (*)();
// Entry kind - 1 must build the class named in the same row of Kinds; a swapped pair would compile
// and create the wrong element.
const Maker Makers[ElementKindCount] = {
    Make<CText>,          Make<CLamp>,           Make<CRainbowFan>,    Make<CPie>,        Make<CBarchart>,
    Make<CCurve>,         Make<CArea>,           Make<CTemperature>,   Make<CWind>,       Make<CMeter>,
    Make<CWindDirection>, Make<CGraduate>,       Make<CTemperatureEx>, Make<CGraduateEx>, Make<CLampEx>,
    Make<CRelayOutLamp>,  Make<CRelayOutLampEx>,
};

} // namespace

const ElementKind* FindElementKind(int kind) {
    return kind >= 1 && kind <= ElementKindCount ? &Kinds[kind - 1] : nullptr;
}

// Compares the class name rather than the window text, which is not unique: "Curve" stands in four
// rows. The match is case-sensitive.
const ElementKind* FindElementKindOfClass(const std::string& className) {
    for (const ElementKind& k : Kinds)
        if (className == k.className)
            return &k;
    return nullptr;
}

// The index is not the row position: 0 finds CLamp, which is kind 2, and 5 finds CCurve, which is
// kind 6.
const ElementKind* FindElementKindOfClassIndex(int classIndex) {
    for (const ElementKind& k : Kinds)
        if (k.classIndex == classIndex)
            return &k;
    return nullptr;
}

namespace {

// By key set (the enum's order): values in a section, and the place of LIST_INDEX in the
// record the loader builds (after the section name; the wind set's last two values moved).
const struct {
    int values;
    // The section name takes place 0, so the n-th value sits at n. In the wind set this is the
    // 18th value of the file; moving the 12th and 13th to the end brings it to 16.
    std::size_t listIndexAt;
} KeySets[] = {{11, 11}, {10, 10}, {16, 15}, {19, 16}};

} // namespace

// The enum value is used as the index without a check, so a new key set needs its entry at the
// matching place in KeySets.
int KeySetValueCount(ElementKeySet keySet) {
    return KeySets[static_cast<std::size_t>(keySet)].values;
}

std::size_t KeySetListIndexPosition(ElementKeySet keySet) {
    return KeySets[static_cast<std::size_t>(keySet)].listIndexAt;
}

bool FitElementRect(const ElementKind& kind, plat::Rect& rect) {
    // An empty or inverted rectangle is refused before anything is changed.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    // A hand-edited size is held to what the tracker allows, so no drawing grows with it.
    auto fit = [](int& from, int& to, int largest) {
        // Subtracted in 64 bits because far-apart stored edges, such as -2000000000 and
        // 2000000000, would overflow an int.
        const int span = static_cast<int>(std::min<std::int64_t>(std::int64_t{to} - from, largest));
        // The span is fixed before the start moves, so shifting keeps the size and the far edge
        // stays within MaxHmiCoordinate. With a largest size of 500, edges -20 and 700 become 0
        // and 500. Small sizes are not enlarged.
        from = std::clamp(from, 0, MaxHmiCoordinate - span);
        to = from + span;
    };
    fit(rect.left, rect.right, kind.maxWidth);
    fit(rect.top, rect.bottom, kind.maxHeight);
    return true;
}

// The lookup comes first because it proves the number is in range before it indexes Makers. The
// caller owns the result, which is null for an unknown kind.
std::unique_ptr<CDrawElement> CreateElementOfKind(int kind) {
    return FindElementKind(kind) && Makers[kind - 1] ? Makers[kind - 1]() : nullptr;
}
