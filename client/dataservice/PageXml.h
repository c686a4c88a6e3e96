// The XML files of the data pages: each a declaration (version 1.0, ISO-8859-1), one root and
// a run of empty elements, read and written through CXmlDocument. Their texts are the files'
// bytes, in the encoding the declaration names; a file is written back under the declaration it
// was read with.
#pragma once

#include "platform/system/System.h"
#include "platform/ui/TextCodec.h"
#include "shared/xml/XmlDocument.h"

#include <string>
#include <utility>
#include <vector>

namespace pagexml {

// One empty element per entry, its attributes in the order given.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// Writes the whole file, replacing it, declaring `encoding`; false when it could not be written.
inline bool WriteElements(const std::string& path, const std::string& root, const std::string& element,
                          const std::vector<Attributes>& entries,
                          plat::TextEncoding encoding = plat::TextEncoding::Latin1) {
    CXmlDocument doc;
    doc.AddProcessingInstruction("xml");
    doc.SetAttribute(doc.GetCurrentPosition(), "version", "1.0");
    doc.SetAttribute(doc.GetCurrentPosition(), "encoding", plat::EncodingName(encoding));
    if (!doc.AddElement(root, "", 0) || !doc.EnterElement())
        return false;
    for (const Attributes& attributes : entries) {
        if (!doc.AddElement(element, "", CXmlDocument::BlankBeforeSlash))
            return false;
        for (const auto& [name, value] : attributes)
            if (!doc.SetAttribute(doc.GetCurrentPosition(), name, value))
                return false;
    }
    doc.LeaveElement();
    return plat::WriteFileAtomic(path, doc.GetText());
}

enum class Read { NotLoaded, OtherRoot, Ok };

// The elements of that name under the root, each as its attributes in file order. `encoding`,
// when given, takes what a file that loads declares.
inline Read ReadElements(const std::string& path, const std::string& root, const std::string& element,
                         std::vector<Attributes>& entries, plat::TextEncoding* encoding = nullptr) {
    entries.clear();
    CXmlDocument doc;
    if (!doc.LoadFile(path))
        return Read::NotLoaded;
    if (encoding)
        *encoding = plat::DeclaredTextEncoding(doc.GetDeclaredEncoding());
    if (!doc.FindElement(root) || !doc.EnterElement())
        return Read::OtherRoot;
    while (doc.FindElement(element)) {
        Attributes attributes;
        for (int n = 0;; ++n) {
            const std::string name = doc.GetAttributeName(n);
            if (name.empty())
                break;
            attributes.emplace_back(name, doc.GetAttribute(name));
        }
        entries.push_back(std::move(attributes));
    }
    return Read::Ok;
}

// The value of a named attribute, empty when missing.
inline std::string Value(const Attributes& attributes, const std::string& name) {
    for (const auto& [n, v] : attributes)
        if (n == name)
            return v;
    return {};
}

// The value at a position, empty when missing.
inline std::string ValueAt(const Attributes& attributes, std::size_t position) {
    return position < attributes.size() ? attributes[position].second : std::string();
}

} // namespace pagexml
