// Parses any bytes, walks and edits what was indexed, and checks that the index never points
// outside the text or disagrees with a fresh parse after edits of a well-formed document.
#include "shared/xml/XmlDocument.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define Check(ok) CheckAt((ok), #ok, __LINE__)

namespace {

void CheckAt(bool ok, const char* what, int line) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_xml.cpp:%d: %s\n", line, what);
        std::abort();
    }
}

void CheckIndex(const CXmlDocument& doc) {
    const std::string& text = doc.GetText();
    const XmlElementEntry* document = doc.GetEntry(0);
    Check(document && document->length == static_cast<int>(text.size()));
    // Walk the linked tree without recursion; every element starts with "<" inside the text and
    // lies within its parent.
    int e = document->firstChild;
    long steps = 0;
    while (e) {
        Check(++steps <= doc.GetEntryCount());
        const XmlElementEntry* x = doc.GetEntry(e);
        Check(x != nullptr);
        Check(x->start >= 0 && x->length > 0 && static_cast<size_t>(x->start) + x->length <= text.size());
        Check(text[static_cast<size_t>(x->start)] == '<');
        Check(x->StartTagLength() <= x->length);
        if (x->parent) {
            const XmlElementEntry* p = doc.GetEntry(x->parent);
            Check(p->start < x->start && x->start + x->length <= p->start + p->length);
        }
        if (x->firstChild) {
            e = x->firstChild;
            continue;
        }
        while (e && !doc.GetEntry(e)->nextSibling)
            e = doc.GetEntry(e)->parent;
        if (e)
            e = doc.GetEntry(e)->nextSibling;
    }
}

std::string Dump(const CXmlDocument& doc) {
    std::string out;
    for (int e = doc.GetEntry(0)->firstChild; e;) {
        const XmlElementEntry* x = doc.GetEntry(e);
        out += std::to_string(x->start) + "+" + std::to_string(x->length) + "/" +
               std::to_string(x->tagLengths) + ";";
        if (x->firstChild) {
            out += "(";
            e = x->firstChild;
            continue;
        }
        while (e && !doc.GetEntry(e)->nextSibling) {
            e = doc.GetEntry(e)->parent;
            out += ")";
        }
        if (e)
            e = doc.GetEntry(e)->nextSibling;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CXmlDocument doc;
    const bool wellFormed = doc.SetText(text);
    Check(doc.GetText() == text);
    CheckIndex(doc);
    doc.GetDeclaredEncoding();
    Check(CXmlDocument::UnescapeText(CXmlDocument::EscapeText(text, CXmlDocument::EscapeQuotes)) == text);

    // Read every attribute of the first elements of each level.
    for (int level = 0; level < 64 && doc.FindElement(""); ++level) {
        for (int i = 0; i < 8; ++i) {
            const std::string name = doc.GetAttributeName(i);
            if (name.empty())
                break;
            doc.GetAttribute(name);
        }
        if (!doc.EnterElement())
            break;
    }

    // A few edits where the walk stopped.
    doc.SetAttribute(doc.GetCurrentPosition(), "k", "v<&\"");
    doc.AddElement("n", "", CXmlDocument::InsertBefore | CXmlDocument::BlankBeforeSlash);
    doc.SetAttribute(doc.GetCurrentPosition(), "ID", "1");
    doc.AddElement("t", "x]]>y", CXmlDocument::TextAsCData);
    doc.LeaveElement();
    doc.AddElement("m", "", CXmlDocument::AddInside);
    if (doc.FindElement(""))
        doc.RemoveElement();
    CheckIndex(doc);
    if (wellFormed) {
        CXmlDocument fresh;
        fresh.SetText(doc.GetText());
        Check(Dump(fresh) == Dump(doc));
    }
    return 0;
}
