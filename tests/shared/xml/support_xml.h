// Helpers for the XML tests: the element tree as a short text, and a check that an edited
// document's index says what a fresh parse of its text says.
#pragma once

#include "shared/xml/XmlDocument.h"

#include <string>

// "a(b,c~(d))": tag names in document order, children in brackets, "~" for an element kept
// without end tag. With offsets, each name is followed by "@start+length/starttag/endtag".
std::string DumpTree(const CXmlDocument& doc, bool offsets = false);

// Empty when the document's index matches that of a fresh parse of its text, else both dumps.
std::string IndexMismatch(const CXmlDocument& doc);

std::string TempPath(const std::string& name);
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
