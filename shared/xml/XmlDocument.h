// One XML document held as a single byte text plus an index of its elements. Attributes are
// parsed out of the text on demand, edits splice the text in place and shift the index. A file's
// bytes are loaded and saved as they are, whatever its declaration names: converting them would
// lose what the other encoding cannot hold. The user interface shows the texts by the declared
// encoding (GetDeclaredEncoding).
#pragma once

#include "shared/xml/XmlElementEntry.h"
#include "shared/xml/XmlNodeToken.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CXmlDocument {
public:
    // AddElement flags.
    static constexpr unsigned AddInside = 0x4000;     // inside the current element
    static constexpr unsigned InsertBefore = 0x2000;  // before the reference element
    static constexpr unsigned BlankBeforeSlash = 0x4; // "<name />"
    static constexpr unsigned NoLineBreak = 0x2;
    static constexpr unsigned TextAsCData = 0x1;
    static constexpr unsigned StartTagOnly = 0x10;
    // EscapeText flags (AddElement passes them on for its text).
    static constexpr unsigned EscapeQuotes = 0x100;
    static constexpr unsigned KeepReferences = 0x8;

    // Node types of the current node and of the parser's tokens.
    static constexpr int NodeEndOfText = -2;
    static constexpr int NodeError = -1;
    static constexpr int NodeEndTag = 0;
    static constexpr int NodeElement = 1;
    static constexpr int NodeText = 2;
    static constexpr int NodeWhitespace = 4;
    static constexpr int NodeCData = 8;
    static constexpr int NodeProcessingInstruction = 16;
    static constexpr int NodeComment = 32;
    static constexpr int NodeDoctype = 64;

    // XmlElementEntry flags.
    static constexpr uint32_t FirstChildFlag = 0x80000;
    static constexpr uint32_t NoEndTagFlag = 0x100000;
    static constexpr uint32_t IllFormedFlag = 0x800000;   // entry 0 only
    static constexpr uint32_t SelfClosingToken = 0x10000; // XmlNodeToken::flags

    // What the packed tag lengths can hold.
    static constexpr int32_t MaxStartTagLength = 0x3FFFFF;
    static constexpr int32_t MaxEndTagLength = 0x3FF;

    CXmlDocument();
    ~CXmlDocument();

    bool LoadFile(const std::string& path);
    // Writes the text, byte for byte; callers that write the file themselves take GetText().
    bool SaveFile(const std::string& path);
    // The "encoding" of the text's declaration as it stands; empty without one.
    std::string GetDeclaredEncoding() const;

    bool SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    const std::string& GetResult() const { return m_result; }

    bool FindElement(const std::string& name);
    bool EnterElement();
    bool LeaveElement();

    std::string GetAttributeName(int n) const;
    std::string GetAttribute(const std::string& name) const;
    std::string GetAttributeAt(int element, const std::string& name) const;
    // False when nothing was set (no such node, or the start tag would outgrow its field).
    bool SetAttribute(int element, const std::string& name, const std::string& value);

    bool AddElement(const std::string& name, const std::string& text, unsigned flags);
    bool AddProcessingInstruction(const std::string& target);
    bool RemoveElement();

    static std::string EscapeText(std::string_view text, unsigned flags);
    static std::string UnescapeText(std::string_view text, int length = -1);

    bool ParseDocument();

    int GetCurrentPosition() const { return m_currentPos; }
    int GetParentPosition() const { return m_parentPos; }
    int GetChildPosition() const { return m_childPos; }
    int GetNodeType() const { return m_nodeType; }

    // Read access to the index: entries 0 (the document) to GetEntryCount() - 1. Entries of
    // removed elements stay until the next parse but are no longer linked. A pointer is valid
    // until the document next changes.
    int GetEntryCount() const { return m_nextFree; }
    const XmlElementEntry* GetEntry(int index) const;
    std::string GetTagName(int index) const;

private:
    // Internal flag of an entry whose element was removed.
    static constexpr uint32_t RemovedFlag = 0x40000000;

    struct ScanRange {
        size_t from = 0;  // first character after "<" or "<?"
        size_t limit = 0; // one past the node's last character
    };

    int ParseNode(XmlNodeToken& token, XmlParseCursor& cursor) const;
    int32_t ParseElements();

    bool HasIndex() const { return m_capacity > 0; }
    void ResetIndex(int64_t capacity);
    void GrowIndex(int64_t capacity);
    int32_t NewEntry();
    XmlElementEntry& Entry(int32_t n) { return m_segments[n >> 16][n & 0xFFFF]; }
    const XmlElementEntry& Entry(int32_t n) const { return m_segments[n >> 16][n & 0xFFFF]; }
    bool IsLiveElement(int element) const;
    void EnsureIndex();

    void LinkBefore(int32_t container, int32_t before, int32_t e);
    void Unlink(int32_t e);
    int32_t PreviousSibling(int32_t e) const;

    bool CanGrowBy(int64_t delta) const;
    void ReplaceText(size_t offset, size_t oldLength, const std::string& piece);
    void ShiftIndex(size_t offset, size_t oldLength, int64_t delta);
    size_t SkipWhitespaceBeforeMarkup(size_t pos) const;

    bool NodeRange(int element, ScanRange& range) const;
    std::string_view TagNameAt(size_t lt) const;

    std::string m_text;
    std::string m_result;
    int32_t m_parentPos = 0;
    int32_t m_currentPos = 0;
    int32_t m_childPos = 0;
    int32_t m_nextFree = 0;
    int m_nodeType = 0;
    int32_t m_nodeOffset = 0;
    int32_t m_nodeLength = 0;
    std::vector<std::vector<XmlElementEntry>> m_segments; // 65,536 entries a segment
    int32_t m_capacity = 0;
};
