/*
 * Edits an XML text in place: m_text holds the bytes, and an index of entries records where
 * elements start, how long they are and which parent and siblings they have. A cursor
 * (m_parentPos, m_currentPos, m_childPos, m_nodeType) selects the node to work on; FindElement,
 * EnterElement and LeaveElement move it. Attributes have no entries, so AttrWalker reads them from
 * the tag again on each call. An edit first works out its place and piece and checks the limits,
 * then goes through ReplaceText, which keeps the offsets in step. Changing m_text in another way
 * needs a new ParseDocument.
 */
#include "shared/xml/XmlDocument.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// The four white space characters of XML; std::isspace would also take form feeds and depend on
// the locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string ErrorText(int code) {
    std::string text = std::strerror(code);
    // Keeps the message to one line for m_result.
    const size_t cut = text.find_first_of("\r\n");
    if (cut != std::string::npos)
        text.resize(cut);
    return text;
}

// Tag and attribute names: the candidate's bytes must be the start of the wanted name, and the
// wanted name may go on only with a character that cannot be part of a name.
bool NameMatches(std::string_view candidate, std::string_view wanted) {
    // An empty name fits any tag, so FindElement("") simply steps to the next sibling.
    if (wanted.empty())
        return true;
    if (candidate.size() > wanted.size() || wanted.compare(0, candidate.size(), candidate) != 0)
        return false;
    if (candidate.size() == wanted.size())
        return true;
    // Candidate "row" fits a wanted "row[2]", but "ro" does not fit "row", because "w" could still
    // belong to the name.
    const char c = wanted[candidate.size()];
    return c == ' ' || c == '=' || c == '/' || c == '[' || c == ']';
}

// One token of a start tag or processing instruction, as the attribute operations see it.
struct AttrToken {
    size_t begin = 0; // whole token, quotes included
    size_t end = 0;
    size_t valueBegin = 0; // what a value token stands for (without quotes)
    size_t valueEnd = 0;
    bool quoted = false;
};

// Stray is a quoted text with no "=" before it, Close a lone "/", ">" or "?", and End means that
// the range ran out without one.
enum class AttrEvent { Name, Equals, Value, Stray, Close, End };

// Walks the tokens of a tag: the tag name first (not reported), then names, "=" and values.
class AttrWalker {
public:
    // `from` must be at or before the tag name, behind "<" or "<?", since the first unquoted name
    // token is swallowed as the tag name. `limit` is one past the last character to read. The text
    // is kept by reference and must not change during the walk.
    AttrWalker(const std::string& text, size_t from, size_t limit) : m_t(text), m_i(from), m_limit(limit) {}

    // For "<a b="1"/>" walked from offset 1 the calls give Name at 3, Equals at 4, Value from 5 to
    // 8 with its quotes, and Close at 8.
    AttrEvent Next(AttrToken& tok) {
        for (;;) {
            while (m_i < m_limit && IsSpace(m_t[m_i]))
                ++m_i;
            if (m_i >= m_limit)
                return AttrEvent::End;
            tok = AttrToken();
            tok.begin = m_i;
            const char c = m_t[m_i];
            if (c == '"' || c == '\'') {
                size_t j = m_i + 1;
                while (j < m_limit && m_t[j] != c)
                    ++j;
                tok.quoted = true;
                tok.valueBegin = m_i + 1;
                tok.valueEnd = j;
                // A quote that is not closed runs to the limit; otherwise the end lies behind the
                // closing quote.
                tok.end = j < m_limit ? j + 1 : m_limit;
            } else {
                size_t j = m_i;
                // An unquoted value may contain "=", "/" and "?", which would end a name.
                if (m_expectValue) {
                    while (j < m_limit && !IsSpace(m_t[j]) && m_t[j] != '>')
                        ++j;
                } else {
                    while (j < m_limit && !IsSpace(m_t[j]) && m_t[j] != '=' && m_t[j] != '>' &&
                           m_t[j] != '/' && m_t[j] != '?')
                        ++j;
                }
                // The character is itself a stop character, so it becomes a token of length one;
                // without this the walk would stand still.
                if (j == m_i)
                    j = m_i + 1;
                tok.end = j;
                tok.valueBegin = m_i;
                tok.valueEnd = j;
            }
            m_i = tok.end;
            // Comes before the test for closing characters: whatever token follows "=" is taken as
            // its value, even a ">".
            if (m_expectValue) {
                m_expectValue = false;
                m_lastEnd = tok.end;
                return AttrEvent::Value;
            }
            if (!tok.quoted && tok.end - tok.begin == 1) {
                if (c == '=') {
                    m_expectValue = true;
                    m_lastEnd = tok.end;
                    return AttrEvent::Equals;
                }
                if (c == '/' || c == '>' || c == '?') {
                    // Later calls then give End. m_lastEnd is left alone here, so it still marks
                    // the last token in front of the closing characters.
                    m_i = m_limit;
                    return AttrEvent::Close;
                }
            }
            m_lastEnd = tok.end;
            if (tok.quoted)
                return AttrEvent::Stray;
            if (m_first) {
                m_first = false;
                continue;
            }
            return AttrEvent::Name;
        }
    }

    // End of the last token before the closing characters.
    size_t LastEnd() const { return m_lastEnd; }

private:
    const std::string& m_t;
    size_t m_i;
    size_t m_limit;
    size_t m_lastEnd = 0;
    bool m_expectValue = false;
    bool m_first = true;
};

// Finds the attribute `name`: the name token, and the value token when "=" and a value follow.
// When it is not there, the walker has gone to the end of the tag (see LastEnd).
bool FindAttribute(AttrWalker& walker, const std::string& text, std::string_view name, AttrToken& nameTok,
                   AttrToken& valueTok, bool& hasValue) {
    AttrToken tok;
    AttrEvent ev;
    while ((ev = walker.Next(tok)) != AttrEvent::End && ev != AttrEvent::Close) {
        if (ev != AttrEvent::Name ||
            !NameMatches(std::string_view(text).substr(tok.begin, tok.end - tok.begin), name))
            continue;
        nameTok = tok;
        hasValue = false;
        AttrToken next;
        // Looks ahead with the same walker, so after a hit the walker stands behind the tokens it
        // tried and LastEnd no longer tells where a new attribute could go.
        if (walker.Next(next) == AttrEvent::Equals && walker.Next(next) == AttrEvent::Value) {
            valueTok = next;
            hasValue = true;
        }
        return true;
    }
    return false;
}

bool IsTagNameStop(char c) {
    return IsSpace(c) || c == '<' || c == '>' || c == '=' || c == '\\' || c == '/' || c == '?' || c == '!';
}

} // namespace

CXmlDocument::CXmlDocument() = default;
CXmlDocument::~CXmlDocument() = default;

// ---- index -------------------------------------------------------------------------------

void CXmlDocument::ResetIndex(int64_t capacity) {
    // Drops the old entries first, so GrowIndex builds fresh segments instead of keeping stale
    // ones.
    m_segments.clear();
    m_capacity = 0;
    GrowIndex(capacity);
    // Entry 0 stands for the document: top-level elements have it as parent, and as a sibling,
    // child or cursor value 0 means none.
    m_nextFree = 1;
    Entry(0) = XmlElementEntry();
}

// Entries live in segments of 65536. A capacity of 70000 needs two: a full one and one of 70000 -
// 65536 = 4464 entries. Existing entries keep their index and content.
void CXmlDocument::GrowIndex(int64_t capacity) {
    if (capacity > INT_MAX)
        capacity = INT_MAX;
    const size_t segments = static_cast<size_t>((capacity + 0xFFFF) >> 16);
    m_segments.resize(segments);
    for (size_t s = 0; s < segments; ++s) {
        const int64_t want = std::min<int64_t>(0x10000, capacity - static_cast<int64_t>(s << 16));
        if (static_cast<int64_t>(m_segments[s].size()) < want)
            m_segments[s].resize(static_cast<size_t>(want));
    }
    m_capacity = static_cast<int32_t>(capacity);
}

int32_t CXmlDocument::NewEntry() {
    // Grows by half, so 8 becomes 13; the extra 1 makes even a capacity of 0 or 1 grow. Growing
    // may move entries, so take references to them after this call.
    if (m_nextFree >= m_capacity)
        GrowIndex(static_cast<int64_t>(m_capacity) + m_capacity / 2 + 1);
    Entry(m_nextFree) = XmlElementEntry();
    return m_nextFree++;
}

void CXmlDocument::EnsureIndex() {
    if (HasIndex())
        return;
    // A first guess of one element per 64 bytes: a text of 6400 bytes starts with 108 entries.
    // NewEntry grows it when that is too few.
    ResetIndex(static_cast<int64_t>(m_text.size() / 64) + 8);
    Entry(0).length = static_cast<int32_t>(m_text.size());
}

const XmlElementEntry* CXmlDocument::GetEntry(int index) const {
    // Index 0 is accepted here and gives the document entry.
    if (index < 0 || index >= m_nextFree)
        return nullptr;
    return &Entry(index);
}

bool CXmlDocument::IsLiveElement(int element) const {
    if (element <= 0 || element >= m_nextFree)
        return false;
    // Removal flags just the top of the removed subtree, so the parents have to be checked too: a
    // child of a removed element counts as removed.
    for (int32_t e = element; e; e = Entry(e).parent) {
        if (Entry(e).flags & RemovedFlag)
            return false;
    }
    return true;
}

// Puts e in front of `before`, or at the end when `before` is 0. The children form a list whose
// last nextSibling is 0, while the first child's previousSibling points to the last child, so
// appending needs no walk.
void CXmlDocument::LinkBefore(int32_t container, int32_t before, int32_t e) {
    XmlElementEntry& c = Entry(container);
    Entry(e).parent = container;
    const int32_t first = c.firstChild;
    if (!first) {
        c.firstChild = e;
        // An only child is also the last one, so it points back to itself.
        Entry(e).previousSibling = e;
        Entry(e).nextSibling = 0;
        Entry(e).flags |= FirstChildFlag;
    } else if (!before) {
        const int32_t last = Entry(first).previousSibling;
        Entry(last).nextSibling = e;
        Entry(e).previousSibling = last;
        Entry(e).nextSibling = 0;
        Entry(first).previousSibling = e;
    } else if (before == first) {
        // The new first child takes over the link to the last child; the old first one gets a
        // normal back link and loses its flag.
        Entry(e).previousSibling = Entry(first).previousSibling;
        Entry(e).nextSibling = first;
        Entry(e).flags |= FirstChildFlag;
        Entry(first).previousSibling = e;
        Entry(first).flags &= ~FirstChildFlag;
        c.firstChild = e;
    } else {
        const int32_t previous = Entry(before).previousSibling;
        Entry(previous).nextSibling = e;
        Entry(e).previousSibling = previous;
        Entry(e).nextSibling = before;
        Entry(before).previousSibling = e;
    }
}

// Takes e out of its parent's list but leaves its parent field, which IsLiveElement still follows.
// The links are cleared last, as the steps before read them.
void CXmlDocument::Unlink(int32_t e) {
    XmlElementEntry& c = Entry(Entry(e).parent);
    const int32_t next = Entry(e).nextSibling;
    if (c.firstChild == e) {
        c.firstChild = next;
        if (next) {
            // The next child becomes the first and must now carry the link to the last child. If
            // it is the only one left, that link is its own index.
            Entry(next).previousSibling = Entry(e).previousSibling;
            Entry(next).flags |= FirstChildFlag;
        }
    } else {
        const int32_t previous = Entry(e).previousSibling;
        Entry(previous).nextSibling = next;
        // When e was the last child, the first child's link to the last one moves back to
        // `previous`.
        if (next)
            Entry(next).previousSibling = previous;
        else
            Entry(c.firstChild).previousSibling = previous;
    }
    Entry(e).nextSibling = 0;
    Entry(e).previousSibling = 0;
    Entry(e).flags &= ~FirstChildFlag;
}

int32_t CXmlDocument::PreviousSibling(int32_t e) const {
    // The raw link of a first child leads to the last child, so it must not be taken for a sibling
    // in front.
    return Entry(Entry(e).parent).firstChild == e ? 0 : Entry(e).previousSibling;
}

// ---- text edits ----------------------------------------------------------------------------

bool CXmlDocument::CanGrowBy(int64_t delta) const {
    // Offsets and lengths in the index are 32-bit, so the text has to stay below INT_MAX bytes.
    // Computed in 64 bits to keep the sum itself from overflowing.
    return static_cast<int64_t>(m_text.size()) + delta < static_cast<int64_t>(INT_MAX);
}

// Callers check CanGrowBy before an edit that can lengthen the text. The tag lengths of a changed
// element stay the caller's job, because ShiftIndex adjusts just starts and total lengths.
void CXmlDocument::ReplaceText(size_t offset, size_t oldLength, const std::string& piece) {
    const size_t newSize = m_text.size() - oldLength + piece.size();
    // Reserves half as much again plus 128, so a run of small edits does not copy the whole text
    // each time: 1000 bytes reserve 1628.
    if (newSize > m_text.capacity())
        m_text.reserve(newSize + newSize / 2 + 128);
    m_text.replace(offset, oldLength, piece);
    // After the replacement, because ShiftIndex takes the document length from the new m_text.
    ShiftIndex(offset, oldLength, static_cast<int64_t>(piece.size()) - static_cast<int64_t>(oldLength));
}

void CXmlDocument::ShiftIndex(size_t offset, size_t oldLength, int64_t delta) {
    // Text inserted exactly at the current instruction's offset leaves that offset alone;
    // AddProcessingInstruction inserts there and makes the new node the current one.
    if (m_nodeType == NodeProcessingInstruction && static_cast<size_t>(m_nodeOffset) >= offset + oldLength &&
        (oldLength > 0 || static_cast<size_t>(m_nodeOffset) > offset))
        m_nodeOffset = static_cast<int32_t>(m_nodeOffset + delta);
    if (!HasIndex())
        return;
    Entry(0).length = static_cast<int32_t>(m_text.size());
    const int64_t from = static_cast<int64_t>(offset);
    const int64_t to = from + static_cast<int64_t>(oldLength);
    for (int32_t i = 1; i < m_nextFree; ++i) {
        XmlElementEntry& e = Entry(i);
        const int64_t end = static_cast<int64_t>(e.start) + e.length;
        // An insertion at an element's start pushes the element along, and one at its end leaves
        // it alone, so a new sibling is never counted into its neighbour. An element that encloses
        // the edit grows or shrinks by delta: inserting 5 bytes at 10 turns start 4, length 20
        // into length 25, and start 10 into 15.
        if (oldLength == 0 ? e.start >= from : e.start >= to)
            e.start = static_cast<int32_t>(e.start + delta);
        else if (e.start < from && (oldLength == 0 ? end > from : end >= to))
            e.length = static_cast<int32_t>(e.length + delta);
    }
}

size_t CXmlDocument::SkipWhitespaceBeforeMarkup(size_t pos) const {
    size_t i = pos;
    while (i < m_text.size() && IsSpace(m_text[i]))
        ++i;
    // White space in front of other text is content, so the position then stays where it was and
    // the text is not split from its blanks.
    return (i == m_text.size() || m_text[i] == '<') ? i : pos;
}

// ---- files ---------------------------------------------------------------------------------

namespace {

// The encoding named by the text's declaration; empty without one.
std::string DeclaredEncoding(const std::string& text) {
    // The first "<" must open the declaration; bytes in front of it, such as a byte order mark,
    // are passed over.
    const size_t lt = text.find('<');
    if (lt == std::string::npos || lt + 1 >= text.size() || text[lt + 1] != '?')
        return std::string();
    const size_t end = text.find("?>", lt + 2);
    if (end == std::string::npos)
        return std::string();
    AttrToken nameTok, valueTok;
    bool hasValue = false;
    // Starts at the target name, which the walker swallows, and includes the closing "?>", at
    // which it stops.
    AttrWalker walker(text, lt + 2, end + 2);
    if (!FindAttribute(walker, text, "encoding", nameTok, valueTok, hasValue))
        return std::string();
    if (!hasValue)
        return text.substr(nameTok.begin, nameTok.end - nameTok.begin);
    return CXmlDocument::UnescapeText(
        std::string_view(text).substr(valueTok.valueBegin, valueTok.valueEnd - valueTok.valueBegin));
}

} // namespace

// m_result receives the byte count or the system's error text. The bytes go to a local string
// first, so when reading fails the loaded document stays as it was.
bool CXmlDocument::LoadFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        m_result = ErrorText(errno);
        return false;
    }
    // Only a regular file has a length to read; a folder's "length" is a hash cookie.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_result = ErrorText(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        std::fclose(file);
        return false;
    }
    std::string bytes;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        // errno is turned into text before fclose, which may change it.
        m_result = ErrorText(errno);
        std::fclose(file);
        return false;
    }
    // A huge length can make the allocation throw; that is reported like any other read error.
    try {
        bytes.resize(static_cast<size_t>(length));
    } catch (const std::exception&) {
        m_result = ErrorText(ENOMEM);
        std::fclose(file);
        return false;
    }
    // A file that became shorter after its length was taken sets no stream error, so EIO stands in
    // for errno.
    if (length > 0 && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        m_result = ErrorText(std::ferror(file) ? errno : EIO);
        std::fclose(file);
        return false;
    }
    std::fclose(file);
    // The bytes stay as they are, whatever the declaration names: the user interface shows them
    // by it, and what is not changed is written back unchanged.
    m_text = std::move(bytes);
    m_result = std::to_string(length) + " bytes";
    return ParseDocument();
}

std::string CXmlDocument::GetDeclaredEncoding() const {
    return DeclaredEncoding(m_text);
}

bool CXmlDocument::SaveFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        m_result = ErrorText(errno);
        return false;
    }
    const std::string& bytes = m_text;
    // Cleared so that an older error is not reported for this write; if a failure then sets none,
    // EIO is used.
    errno = 0;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = errno;
    // Buffered bytes may reach the disk as late as the close, so its failure counts too, unless
    // the write has already given the first error.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    m_result = ok ? std::to_string(bytes.size()) + " bytes" : ErrorText(error ? error : EIO);
    return ok;
}

bool CXmlDocument::SetText(const std::string& text) {
    m_text = text;
    m_result.clear();
    return ParseDocument();
}

// ---- navigation ----------------------------------------------------------------------------

std::string_view CXmlDocument::TagNameAt(size_t lt) const {
    // Blanks between "<" and the name are skipped, so "< a>" is named "a".
    size_t i = lt + 1;
    while (i < m_text.size() && IsSpace(m_text[i]))
        ++i;
    const size_t begin = i;
    while (i < m_text.size() && !IsTagNameStop(m_text[i]))
        ++i;
    return std::string_view(m_text).substr(begin, i - begin);
}

std::string CXmlDocument::GetTagName(int index) const {
    if (index <= 0 || index >= m_nextFree)
        return std::string();
    return std::string(TagNameAt(static_cast<size_t>(Entry(index).start)));
}

// Searches one level, from behind the current element or from the first child when there is none.
// A miss leaves the cursor where it is. m_nodeType is not looked at, so a search also goes on from
// a processing instruction.
bool CXmlDocument::FindElement(const std::string& name) {
    if (!HasIndex())
        return false;
    int32_t e = m_currentPos ? Entry(m_currentPos).nextSibling : Entry(m_parentPos).firstChild;
    for (; e; e = Entry(e).nextSibling) {
        if (NameMatches(TagNameAt(static_cast<size_t>(Entry(e).start)), name)) {
            m_currentPos = e;
            m_childPos = 0;
            m_nodeType = NodeElement;
            return true;
        }
    }
    return false;
}

// Makes the current element the parent and its remembered child the current one. Without such a
// child the current position is 0, and the next FindElement begins with the first child.
bool CXmlDocument::EnterElement() {
    if (!m_currentPos || m_nodeType != NodeElement)
        return false;
    m_parentPos = m_currentPos;
    m_currentPos = m_childPos;
    m_childPos = 0;
    m_nodeType = m_currentPos ? NodeElement : 0;
    return true;
}

bool CXmlDocument::LeaveElement() {
    if (!m_parentPos)
        return false;
    // Remembers the child that was left, so that EnterElement returns to it and AddElement with
    // AddInside uses it as its reference.
    m_childPos = m_currentPos;
    m_currentPos = m_parentPos;
    m_parentPos = Entry(m_parentPos).parent;
    m_nodeType = NodeElement;
    return true;
}

// ---- attributes ----------------------------------------------------------------------------

bool CXmlDocument::NodeRange(int element, ScanRange& range) const {
    // Gives the range from the tag name to one past the closing ">". For an element any live index
    // will do; while a processing instruction is current, just m_currentPos is accepted, and the
    // range is then that of the instruction.
    if (m_nodeType == NodeElement && IsLiveElement(element)) {
        const XmlElementEntry& e = Entry(element);
        range.from = static_cast<size_t>(e.start) + 1;
        range.limit = static_cast<size_t>(e.start) + static_cast<size_t>(e.StartTagLength());
        return true;
    }
    if (m_nodeType == NodeProcessingInstruction && element == m_currentPos) {
        range.from = static_cast<size_t>(m_nodeOffset) + 2;
        range.limit = static_cast<size_t>(m_nodeOffset) + static_cast<size_t>(m_nodeLength);
        return true;
    }
    return false;
}

std::string CXmlDocument::GetAttributeName(int n) const {
    ScanRange range;
    if (n < 0 || !NodeRange(m_currentPos, range))
        return std::string();
    AttrWalker walker(m_text, range.from, range.limit);
    AttrToken tok;
    AttrEvent ev;
    int count = 0;
    while ((ev = walker.Next(tok)) != AttrEvent::End && ev != AttrEvent::Close) {
        // Values and "=" are not counted: in "<a x="1" y>" number 0 is "x" and number 1 is "y".
        // The count advances on names alone, since it is tested last.
        if (ev == AttrEvent::Name && count++ == n)
            return m_text.substr(tok.begin, tok.end - tok.begin);
    }
    return std::string();
}

std::string CXmlDocument::GetAttribute(const std::string& name) const {
    return GetAttributeAt(m_currentPos, name);
}

// The text is empty for a missing attribute as well as for an empty value. An attribute without a
// value gives its own name, so "<a b>" gives "b" for "b".
std::string CXmlDocument::GetAttributeAt(int element, const std::string& name) const {
    ScanRange range;
    if (name.empty() || !NodeRange(element, range))
        return std::string();
    AttrToken nameTok, valueTok;
    bool hasValue = false;
    AttrWalker walker(m_text, range.from, range.limit);
    if (!FindAttribute(walker, m_text, name, nameTok, valueTok, hasValue))
        return std::string();
    const AttrToken& tok = hasValue ? valueTok : nameTok;
    return UnescapeText(std::string_view(m_text).substr(tok.valueBegin, tok.valueEnd - tok.valueBegin));
}

bool CXmlDocument::SetAttribute(int element, const std::string& name, const std::string& value) {
    ScanRange range;
    if (!NodeRange(element, range))
        return false;
    // The value is written in double quotes, whatever quotes it had before, so quotes inside it
    // must be escaped.
    const std::string quoted = "\"" + EscapeText(value, EscapeQuotes) + "\"";
    AttrToken nameTok, valueTok;
    bool hasValue = false;
    AttrWalker walker(m_text, range.from, range.limit);
    size_t offset;
    size_t oldLength = 0;
    std::string piece;
    if (FindAttribute(walker, m_text, name, nameTok, valueTok, hasValue)) {
        if (hasValue) {
            // The old quotes are replaced too: setting "22" in "<a b="1"/>" replaces 3 characters
            // at offset 5 by 4, so delta is 1 and the start tag grows from 10 to 11.
            offset = valueTok.begin;
            oldLength = valueTok.end - valueTok.begin;
            piece = quoted;
        } else {
            offset = nameTok.end;
            piece = "=" + quoted;
        }
    } else {
        // Not there: after the last token before the closing characters, so " />" stays last.
        offset = walker.LastEnd();
        piece = " " + name + "=" + quoted;
    }
    // The node's last character (its ">") must stay where it is, or the index would lie.
    if (offset + oldLength > range.limit - 1)
        return false;
    const int64_t delta = static_cast<int64_t>(piece.size()) - static_cast<int64_t>(oldLength);
    if (!CanGrowBy(delta))
        return false;
    if (m_nodeType == NodeElement) {
        XmlElementEntry& e = Entry(element);
        // Checked before the text changes, since the entry can hold a start tag length up to
        // MaxStartTagLength; a refusal leaves text and index untouched.
        const int64_t startTag = e.StartTagLength() + delta;
        if (startTag > MaxStartTagLength)
            return false;
        ReplaceText(offset, oldLength, piece);
        // ReplaceText has already corrected the total length, so the start tag length is what
        // remains.
        Entry(element).SetTagLengths(static_cast<int32_t>(startTag), Entry(element).EndTagLength());
    } else {
        ReplaceText(offset, oldLength, piece);
        // ShiftIndex moves the instruction's offset but does not know its length.
        m_nodeLength = static_cast<int32_t>(m_nodeLength + delta);
    }
    return true;
}

// ---- adding and removing -------------------------------------------------------------------

bool CXmlDocument::AddElement(const std::string& name, const std::string& text, unsigned flags) {
    // Lets a document be built from an empty text without loading one first.
    EnsureIndex();
    int32_t container;
    int32_t reference;
    // AddInside works below the current element, next to the remembered child; otherwise the new
    // element becomes a sibling of the current one. Container 0 is the document's top level.
    if (flags & AddInside) {
        if (!IsLiveElement(m_currentPos))
            return false;
        container = m_currentPos;
        reference = m_childPos;
    } else {
        container = m_parentPos;
        reference = m_currentPos;
    }
    if (container && !IsLiveElement(container))
        return false;
    // A reference that was removed or has another parent is dropped, and the element goes to the
    // start or the end of the container instead.
    if (reference && (!IsLiveElement(reference) || Entry(reference).parent != container))
        reference = 0;

    const bool lineBreak = !(flags & NoLineBreak);
    const std::string crlf = lineBreak ? "\r\n" : "";
    std::string element;
    int32_t startTag;
    int32_t endTag = 0;
    uint32_t entryFlags = 0;
    if (!text.empty()) {
        // Without an end tag nothing would mark where the text stops.
        if (flags & StartTagOnly)
            return false;
        std::string body;
        if (flags & TextAsCData) {
            body = "<![CDATA[";
            // A section may not contain its own end mark, so it is split inside it: "a]]>b"
            // becomes one section with "a]]" and a second with ">b".
            size_t from = 0;
            for (size_t at; (at = text.find("]]>", from)) != std::string::npos; from = at + 3)
                body += text.substr(from, at - from) + "]]]]><![CDATA[>";
            body += text.substr(from) + "]]>";
        } else {
            body = EscapeText(text, flags & (EscapeQuotes | KeepReferences));
        }
        element = "<" + name + ">" + body + "</" + name + ">";
        // "row" gives 5 for the start tag and 6 for the end tag. The cap keeps the cast in range
        // for a huge name, which the limit test below then refuses.
        startTag = static_cast<int32_t>(std::min<size_t>(name.size() + 2, INT_MAX));
        endTag = static_cast<int32_t>(std::min<size_t>(name.size() + 3, INT_MAX));
    } else if (flags & StartTagOnly) {
        element = "<" + name + ">";
        startTag = static_cast<int32_t>(std::min<size_t>(element.size(), INT_MAX));
        // Tells a bare start tag from an empty element; both have an end tag length of 0.
        entryFlags = NoEndTagFlag;
    } else {
        element = "<" + name + ((flags & BlankBeforeSlash) ? " />" : "/>");
        startTag = static_cast<int32_t>(std::min<size_t>(element.size(), INT_MAX));
    }
    if (name.size() > static_cast<size_t>(MaxStartTagLength) || startTag > MaxStartTagLength ||
        endTag > MaxEndTagLength)
        return false;

    // Where the text goes, and how the container changes around it.
    size_t place;
    std::string piece = element + crlf;
    size_t elementOffset = 0; // of the new element within piece
    enum { Plain, OpenEmpty, AppendEndTag } containerChange = Plain;
    std::string containerName;
    size_t replaceLength = 0;
    // The new element goes directly in front of or behind the reference. With line breaks wanted
    // it goes behind the white space that follows, so the existing line break stays with the
    // element before it.
    if (reference) {
        const XmlElementEntry& r = Entry(reference);
        place =
            (flags & InsertBefore) ? static_cast<size_t>(r.start) : static_cast<size_t>(r.start) + r.length;
        if (lineBreak)
            place = SkipWhitespaceBeforeMarkup(place);
    } else if (!container) {
        // There is no neighbour to go by, so the place is the start or the end of the whole text.
        place = (flags & InsertBefore) ? 0 : m_text.size();
        if (lineBreak)
            place = SkipWhitespaceBeforeMarkup(place);
    } else {
        const XmlElementEntry& c = Entry(container);
        // The end tag must carry the name as the parser reads it, so that it matches.
        for (size_t i = static_cast<size_t>(c.start) + 1;
             i < m_text.size() && !IsSpace(m_text[i]) && m_text[i] != '/' && m_text[i] != '>'; ++i)
            containerName += m_text[i];
        const size_t contentStart = static_cast<size_t>(c.start) + c.StartTagLength();
        if (c.EndTagLength() == 0 && !(c.flags & NoEndTagFlag)) {
            // "<a/>" becomes "<a>", the new element and "</a>".
            const size_t slash = contentStart - 2;
            if (m_text[slash] != '/' || containerName.size() + 3 > static_cast<size_t>(MaxEndTagLength))
                return false;
            containerChange = OpenEmpty;
            place = slash;
            replaceLength = 1;
            // Takes the place of the "/" alone, and the old ">" closes the new end tag. With
            // "<a/>" at 0 and "<b/>" added, the piece goes to 2 and the new element starts at 2 +
            // 3 = 5, behind "<a>" and the line break.
            piece = ">" + crlf + element + crlf + "</" + containerName;
            elementOffset = 1 + crlf.size();
        } else if (c.EndTagLength() == 0) {
            // A start tag without end tag gets the new element and then its end tag.
            if (containerName.size() + 3 > static_cast<size_t>(MaxEndTagLength))
                return false;
            containerChange = AppendEndTag;
            place = contentStart;
            piece = crlf + element + crlf + "</" + containerName + ">";
            elementOffset = crlf.size();
        } else {
            const size_t endTagStart = static_cast<size_t>(c.start) + c.length - c.EndTagLength();
            place = (flags & InsertBefore) ? contentStart : endTagStart;
            if (lineBreak)
                place = SkipWhitespaceBeforeMarkup(place);
            // Empty content has no line break behind the start tag yet, so the piece brings one in
            // front as well.
            if (contentStart == endTagStart) {
                piece = crlf + element + crlf;
                elementOffset = crlf.size();
            }
        }
    }
    if (!CanGrowBy(static_cast<int64_t>(piece.size()) - static_cast<int64_t>(replaceLength)))
        return false;

    ReplaceText(place, replaceLength, piece);
    if (containerChange == OpenEmpty) {
        XmlElementEntry& c = Entry(container);
        // The start tag now ends where the "/" was: for "<a/>" at 0 that is 2 + 1 = 3. The end tag
        // is the name plus the three characters around it.
        c.SetTagLengths(static_cast<int32_t>(place - static_cast<size_t>(c.start) + 1),
                        static_cast<int32_t>(containerName.size() + 3));
    } else if (containerChange == AppendEndTag) {
        XmlElementEntry& c = Entry(container);
        // The piece goes in at the very end of the container, where ShiftIndex does not lengthen
        // it, so its length is added by hand.
        c.length = static_cast<int32_t>(c.length + piece.size());
        c.SetTagLengths(c.StartTagLength(), static_cast<int32_t>(containerName.size() + 3));
        c.flags &= ~NoEndTagFlag;
    }

    // Made after the text edit: its start is an offset in the new text, and ShiftIndex would
    // otherwise move it a second time.
    const int32_t e = NewEntry();
    XmlElementEntry& x = Entry(e);
    x.start = static_cast<int32_t>(place + elementOffset);
    x.length = static_cast<int32_t>(element.size());
    x.SetTagLengths(startTag, endTag);
    x.flags = entryFlags;
    if (reference)
        LinkBefore(container, (flags & InsertBefore) ? reference : Entry(reference).nextSibling, e);
    else
        LinkBefore(container, (flags & InsertBefore) ? Entry(container).firstChild : 0, e);

    // After AddInside the cursor stays on the container and just remembers the new child;
    // otherwise the new element becomes current. Repeated calls therefore add one behind the
    // other.
    if (flags & AddInside) {
        m_childPos = e;
    } else {
        m_currentPos = e;
        m_childPos = 0;
        m_nodeType = NodeElement;
    }
    return true;
}

bool CXmlDocument::AddProcessingInstruction(const std::string& target) {
    EnsureIndex();
    const std::string node = "<?" + target + "?>";
    size_t place;
    bool beforeElement = false;
    // The new instruction goes in front of the current node, or at the start of the parent's
    // content or the document when no node is current.
    if (m_nodeType == NodeProcessingInstruction) {
        place = static_cast<size_t>(m_nodeOffset);
    } else if (m_currentPos && m_nodeType == NodeElement && IsLiveElement(m_currentPos)) {
        place = static_cast<size_t>(Entry(m_currentPos).start);
        beforeElement = true;
    } else {
        if (m_parentPos) {
            const XmlElementEntry& p = Entry(m_parentPos);
            if (!IsLiveElement(m_parentPos) || p.EndTagLength() == 0)
                return false; // no content to put it in
            place = static_cast<size_t>(p.start) + p.StartTagLength();
        } else {
            place = 0;
        }
        place = SkipWhitespaceBeforeMarkup(place);
    }
    // The 2 is for the line break that is written behind the node.
    if (node.size() > static_cast<size_t>(INT_MAX) || !CanGrowBy(static_cast<int64_t>(node.size()) + 2))
        return false;
    ReplaceText(place, 0, node + "\r\n");
    // Steps back so that FindElement goes on with the element behind the instruction: with "b"
    // current in "<a/><b/>", m_currentPos becomes "a" and the next search starts at "b".
    if (beforeElement)
        m_currentPos = PreviousSibling(m_currentPos);
    m_nodeType = NodeProcessingInstruction;
    m_nodeOffset = static_cast<int32_t>(place);
    // Without the line break, so the node ends at its "?>" and the attribute walk stops there.
    m_nodeLength = static_cast<int32_t>(node.size());
    m_childPos = 0;
    return true;
}

bool CXmlDocument::RemoveElement() {
    if (!m_currentPos || m_nodeType != NodeElement || !IsLiveElement(m_currentPos))
        return false;
    const int32_t e = m_currentPos;
    const size_t start = static_cast<size_t>(Entry(e).start);
    // The white space up to the next markup goes too, so no empty line stays behind; white space
    // in front of text is kept.
    const size_t end = SkipWhitespaceBeforeMarkup(start + static_cast<size_t>(Entry(e).length));
    // Read before Unlink, which clears the links.
    const int32_t previous = PreviousSibling(e);
    Unlink(e);
    // The entry stays in the index and is not used again, so an old index held by a caller fails
    // IsLiveElement instead of meaning another element.
    Entry(e).flags |= RemovedFlag;
    ReplaceText(start, end - start, std::string());
    // The next FindElement then continues with the element that followed the removed one; with no
    // sibling in front it starts at the first child.
    m_currentPos = previous;
    m_childPos = 0;
    m_nodeType = previous ? NodeElement : 0;
    return true;
}

// ---- entity coding -------------------------------------------------------------------------

std::string CXmlDocument::EscapeText(std::string_view text, unsigned flags) {
    auto isRefStart = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#' || c == '_' || c == ':' ||
               c >= 0x80;
    };
    auto isRefChar = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == ':' || c == '_' || c == '.' || c >= 0x80;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&': {
            // With KeepReferences an "&" stays when a name or "#" and a ";" follow it: "a&b;" is
            // kept, while "a&b" becomes "a&amp;b". The name is not checked against a list.
            bool reference = false;
            if ((flags & KeepReferences) && i + 1 < text.size() &&
                isRefStart(static_cast<unsigned char>(text[i + 1]))) {
                size_t j = i + 2;
                while (j < text.size() && isRefChar(static_cast<unsigned char>(text[j])))
                    ++j;
                reference = j < text.size() && text[j] == ';';
            }
            out += reference ? "&" : "&amp;";
            break;
        }
        case '\'':
            out += (flags & EscapeQuotes) ? "&apos;" : "'";
            break;
        case '"':
            out += (flags & EscapeQuotes) ? "&quot;" : "\"";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string CXmlDocument::UnescapeText(std::string_view text, int length) {
    // A negative length means the whole text, and one beyond the end changes nothing.
    if (length >= 0 && static_cast<size_t>(length) < text.size())
        text = text.substr(0, static_cast<size_t>(length));
    static const struct {
        const char* name;
        char c;
    } named[] = {{"&lt;", '<'}, {"&amp;", '&'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        bool done = false;
        for (const auto& entity : named) {
            const size_t len = std::strlen(entity.name);
            if (text.compare(i, len, entity.name) == 0) {
                out += entity.c;
                // Jumps behind the entity, so its result is not decoded again: "&amp;lt;" gives
                // "&lt;" and not "<".
                i += len - 1;
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if (i + 1 < n && text[i + 1] == '#') {
            const bool hex = i + 2 < n && text[i + 2] == 'x';
            const size_t mark = hex ? i + 2 : i + 1; // the "#" or the "x"
            size_t j = mark + 1;
            int value = 0;
            // Reads 7 digits at most, so value fits an int even in hexadecimal (0xFFFFFFF).
            while (j < n && j - mark <= 7) {
                const char d = text[j];
                int digit;
                if (d >= '0' && d <= '9')
                    digit = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    digit = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    digit = d - 'A' + 10;
                else
                    break;
                value = value * (hex ? 16 : 10) + digit;
                ++j;
            }
            // Needs a digit, a ";" and a value that fits one byte: "&#65;" and "&#x41;" both give
            // "A". "&#0;" and "&#8364;" stay as they are written.
            if (j < n && text[j] == ';' && j - mark <= 7 && j > mark + 1 && value >= 1 && value <= 255) {
                out += static_cast<char>(value);
                i = j;
                continue;
            }
        }
        // Not a known reference: the "&" is copied alone, and the loop then copies what follows as
        // ordinary text.
        out += '&';
    }
    return out;
}
