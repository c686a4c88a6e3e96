// The seventeen element kinds: what the kind chooser returns and the editor places, the class
// and file of each, its size, tracker limits, placement rule and key set, and the loader's
// order of the classes.
#pragma once

#include "client/hmi/CDrawElement.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The key sets of the element files (ElementFiles.h).
enum class ElementKeySet { Lamp, Text, Analog, Wind };

struct ElementKind {
    int kind;                                     // 1 to 17
    const char* className;                        // the element file is className + ".ini"
    const char* windowText;                       // the text the element's window is created with
    int width, height;                            // as the editor places it
    int minWidth, minHeight, maxWidth, maxHeight; // what the tracker lets it become
    int edgeX, edgeY; // a click closer than this to the page's right or bottom edge moves left or up by it
    ElementKeySet keySet;
    int classIndex; // the loader's order, 0 to 16
};

inline constexpr int ElementKindCount = 17;
// The most elements a page holds: the editor adds no more, and a stored page loads no more.
inline constexpr std::size_t MaxHmiElementsPerPage = 30;
// The largest coordinate a stored element keeps: far beyond any screen the editor runs on.
inline constexpr int MaxHmiCoordinate = 16384;

// nullptr outside 1..17 / for an unknown class / outside 0..16.
const ElementKind* FindElementKind(int kind);
const ElementKind* FindElementKindOfClass(const std::string& className);
const ElementKind* FindElementKindOfClassIndex(int classIndex);

// The element file's values of a key set: 11, 10, 16 or 19.
int KeySetValueCount(ElementKeySet keySet);
// Where LIST_INDEX stands in the loader's record of the key set.
std::size_t KeySetListIndexPosition(ElementKeySet keySet);

// A stored rectangle as the editor could have made it: no larger than the kind's tracker
// maximum, with its edges inside 0..MaxHmiCoordinate. False when it has no area (the right edge
// not beyond the left or the bottom not below the top): such an element cannot be drawn.
bool FitElementRect(const ElementKind& kind, plat::Rect& rect);

// A new element of the kind. Made while HmiPageLoading is clear it holds a new id and list;
// nullptr when the kind is unknown.
std::unique_ptr<CDrawElement> CreateElementOfKind(int kind);

// The pages' element lists: each owns its elements, in creation and loading order.
using HmiElementList = std::vector<std::unique_ptr<CDrawElement>>;
