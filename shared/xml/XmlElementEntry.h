// One element of a CXmlDocument's index: where the element lies in the text and how it is linked.
#pragma once

#include <cstdint>

struct XmlElementEntry {
    int32_t start = 0;       // offset of the element's "<"
    int32_t length = 0;      // through the end tag; only the start tag when there is no end tag
    uint32_t tagLengths = 0; // low 22 bits: start tag; high 10 bits: end tag (0 when none)
    uint32_t flags = 0;
    int32_t parent = 0;
    int32_t firstChild = 0;
    int32_t nextSibling = 0;
    // The first child holds the index of the last child, so appending is one step.
    int32_t previousSibling = 0;

    int32_t StartTagLength() const { return static_cast<int32_t>(tagLengths & 0x3FFFFF); }
    int32_t EndTagLength() const { return static_cast<int32_t>(tagLengths >> 22); }
    void SetTagLengths(int32_t startTag, int32_t endTag) {
        tagLengths = (static_cast<uint32_t>(startTag) & 0x3FFFFF) | (static_cast<uint32_t>(endTag) << 22);
    }
};
