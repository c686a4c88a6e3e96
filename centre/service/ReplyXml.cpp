/*
 * Builds the reply by appending to one string: the constructor writes the declaration and the
 * root's opening tag, and Finish adds the closing tag.
 */
#include "centre/service/ReplyXml.h"

#include "shared/xml/XmlDocument.h"

namespace centre {

ReplyXml::ReplyXml(std::string_view root) : m_root(root) {
    m_text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<" + m_root + ">\r\n";
}

void ReplyXml::Open() {
    m_text += '<';
    m_text += m_root;
}

void ReplyXml::Attribute(std::string_view name, std::string_view value) {
    m_text += ' ';
    m_text += name;
    m_text += "=\"";
    m_text += CXmlDocument::EscapeText(value, CXmlDocument::EscapeQuotes);
    m_text += '"';
}

void ReplyXml::Close() {
    m_text += " />\r\n";
}

// Moves the text out, so it is called once, after the last element.
std::string ReplyXml::Finish() {
    m_text += "</" + m_root + ">\r\n";
    return std::move(m_text);
}

} // namespace centre
