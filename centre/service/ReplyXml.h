// The XML of a data-service reply as the client reads it: the declaration (version 1.0,
// ISO-8859-1, so every byte of a logger's value stands as it is), one root element and a run of
// empty elements of the same name, their data in attributes, a line (CR LF) each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace centre {

class ReplyXml {
public:
    explicit ReplyXml(std::string_view root = "GSM_DATA");

    // One empty element of the root's name: Open, its attributes in order, Close.
    void Open();
    void Attribute(std::string_view name, std::string_view value);
    void Close();

    std::size_t Size() const { return m_text.size(); }
    // The whole text, the root closed.
    std::string Finish();

private:
    std::string m_root;
    std::string m_text;
};

} // namespace centre
