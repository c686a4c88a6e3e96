// The result of scanning one node of an XML text, and where the scan goes on.
#pragma once

#include <cstdint>
#include <string>

struct XmlNodeToken {
    int32_t type = -2;
    int32_t start = 0;
    int32_t length = 0;
    uint32_t flags = 0; // 0x10000: a start tag that closes itself
    std::string text;   // tag name of a start tag or processing instruction; message of an error node
};

struct XmlParseCursor {
    int32_t next = 0;       // where the next node begins
    int32_t nameFirst = 0;  // tag name of the last start or end tag: first character
    int32_t nameLength = 0; // and its length
};
