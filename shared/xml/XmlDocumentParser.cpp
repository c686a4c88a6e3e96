// The parser of CXmlDocument: one pass over the text, node by node, with an explicit stack of
// open start tags (never recursion, so any nesting depth is safe). It goes on after errors and
// keeps the first one.
#include "shared/xml/XmlDocument.h"

#include <climits>
#include <unordered_map>

namespace {

// Turns the text into a tree of element entries. ParseDocument resets the index, runs
// ParseElements and sums up the outcome; ParseElements asks ParseNode for one node after another
// and links an entry for each start tag; ParseNode finds a node's end with the two scan helpers or
// a plain search. The cursor carries the position and the latest tag name between them. Open names
// are views into m_text, so the text must not change during a parse. Entry 0 is the document,
// which lets index 0 also mean "no element".
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The parameter is unsigned so that bytes from 0x80 up pass the last test, which admits names in
// UTF-8 or a single-byte encoding without decoding them.
bool IsNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x61;
}

std::string At(const char* what, size_t offset) {
    return std::string(what) + " at offset " + std::to_string(offset);
}

// Index of the ">" that ends a start tag or an error node, quotes tracked as values are
// expected; npos at the end of the text. With stopAtLt, a "<" ends the node before it (the
// result is then the index of that "<").
size_t ScanTagEnd(const std::string& t, size_t i, bool stopAtLt) {
    bool expectValue = false;
    char quote = 0;
    char previous = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        // Tested before the quote state, so even a "<" inside a quoted value ends the node.
        if (stopAtLt && c == '<')
            return i;
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '>') {
            return i;
        } else if (c == '=') {
            if (previous != '=')
                expectValue = true;
        } else if (expectValue) {
            // The first character after "=" that is not whitespace decides: a quote opens a value
            // in which ">" is plain content, as in <a b="x>y">. After anything else the value is
            // unquoted, and a later quote has no effect.
            if (c == '"' || c == '\'')
                quote = c;
            if (!IsSpace(c))
                expectValue = false;
        }
        previous = c;
    }
    return std::string::npos;
}

// A markup declaration ends at ">" outside single or double quotes.
size_t ScanDeclarationEnd(const std::string& t, size_t i) {
    // Here a quote opens a literal wherever it stands, with no "=" needed: <!ENTITY a "x>y"> ends
    // at the second ">".
    char quote = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string::npos;
}

} // namespace

// Reads the node at cursor.next and moves the cursor just past it, so successive nodes adjoin
// without gaps. At the end of the text the cursor stays put and NodeEndOfText is returned. For
// NodeError, token.text holds the message. The name fields of the cursor are set only for start
// and end tags.
int CXmlDocument::ParseNode(XmlNodeToken& token, XmlParseCursor& cursor) const {
    const std::string& t = m_text;
    const size_t n = t.size();
    const size_t pos = static_cast<size_t>(cursor.next);
    token.start = static_cast<int32_t>(pos);
    token.flags = 0;
    token.text.clear();
    if (pos >= n) {
        token.type = NodeEndOfText;
        token.length = 0;
        return NodeEndOfText;
    }

    // `last` is the index of the node's final character, inclusive: a node from 10 to 14 has
    // length 5 and the next one starts at 15.
    auto finish = [&](int type, size_t last) {
        token.type = type;
        token.length = static_cast<int32_t>(last - pos + 1);
        cursor.next = static_cast<int32_t>(last + 1);
        return type;
    };
    auto fail = [&](std::string message, size_t last) {
        token.text = std::move(message);
        return finish(NodeError, last);
    };
    // Consumes the rest of the text, so the next call returns NodeEndOfText and the parser's loop
    // ends.
    auto unterminated = [&](const char* kind) { return fail(At(kind, pos) + " unterminated", n - 1); };
    // An error node runs to the next ">" outside quotes, or up to the next "<".
    auto errorNode = [&](const char* what, size_t from) {
        const size_t end = ScanTagEnd(t, from, true);
        if (end == std::string::npos)
            return unterminated("tag");
        const std::string message = At((std::string("Incorrect ") + what).c_str(), pos);
        // A "<" is left for the next node: in "<<a>" the first "<" becomes an error node of length
        // 1 and <a> is still read as an element.
        return fail(message, t[end] == '<' ? end - 1 : end);
    };

    if (t[pos] != '<') {
        size_t i = pos;
        if (IsSpace(t[pos])) {
            while (i < n && IsSpace(t[i]))
                ++i;
            // Only a run that reaches markup or the end of the text is whitespace; otherwise it
            // becomes the start of the text node below.
            if (i == n || t[i] == '<')
                return finish(NodeWhitespace, i - 1);
        }
        for (; i < n; ++i) {
            if (t[i] == '<')
                return finish(NodeText, i - 1);
            // A stray ">" closes the text node and belongs to it, so "a>b" yields two text nodes,
            // "a>" and "b".
            if (t[i] == '>')
                return finish(NodeText, i);
        }
        return finish(NodeText, n - 1);
    }

    if (pos + 1 >= n)
        return unterminated("tag");
    const unsigned char c1 = static_cast<unsigned char>(t[pos + 1]);

    if (IsNameStart(c1)) {
        size_t i = pos + 1;
        while (i < n && !IsSpace(t[i]) && t[i] != '/' && t[i] != '>')
            ++i;
        const size_t nameEnd = i;
        const size_t gt = ScanTagEnd(t, i, false);
        if (gt == std::string::npos)
            return unterminated("Element tag");
        // The length must fit its packed field in the entry. The oversized tag is skipped as one
        // error node, so no entry is made for it.
        if (gt - pos + 1 > static_cast<size_t>(MaxStartTagLength))
            return fail(At("Element tag", pos) + " too long", gt);
        // The "/" must follow the name, whitespace or a closing quote. <a/> and <a b="1"/> are
        // self-closing, while in <a b=x/> the slash belongs to the unquoted value and the element
        // stays open.
        const size_t slash = gt - 1;
        if (t[slash] == '/' &&
            (slash == nameEnd || IsSpace(t[slash - 1]) || t[slash - 1] == '"' || t[slash - 1] == '\''))
            token.flags |= SelfClosingToken;
        cursor.nameFirst = static_cast<int32_t>(pos + 1);
        cursor.nameLength = static_cast<int32_t>(nameEnd - pos - 1);
        token.text.assign(t, pos + 1, nameEnd - pos - 1);
        return finish(NodeElement, gt);
    }

    if (c1 == '/') {
        size_t i = pos + 2;
        while (i < n && !IsSpace(t[i]) && t[i] != '/' && t[i] != '>')
            ++i;
        // End tags have no attributes, so the first ">" ends them whatever quotes come before it.
        const size_t gt = t.find('>', i);
        if (gt == std::string::npos)
            return unterminated("Element end tag");
        // The limit covers the whole tag: with 1023 bytes, "</" and ">" leave room for a name of
        // at most 1020.
        if (gt - pos + 1 > static_cast<size_t>(MaxEndTagLength))
            return fail(At("Element end tag", pos) + " too long", gt);
        cursor.nameFirst = static_cast<int32_t>(pos + 2);
        cursor.nameLength = static_cast<int32_t>(i - pos - 2);
        return finish(NodeEndTag, gt);
    }

    if (c1 == '?') {
        size_t i = pos + 2;
        while (i < n && !IsSpace(t[i]) && t[i] != '/' && t[i] != '>' && t[i] != '?')
            ++i;
        // The search starts after "<?", so in "<?>" the opening "?" cannot serve as part of the
        // "?>" that ends the node.
        const size_t end = t.find("?>", pos + 2);
        if (end == std::string::npos)
            return unterminated("Processing instruction");
        token.text.assign(t, pos + 2, i - pos - 2);
        return finish(NodeProcessingInstruction, end + 1);
    }

    if (c1 != '!')
        return errorNode("tag name character", pos + 1);

    // Past the end of the text the zero matches none of the cases below, so a truncated "<!" falls
    // through to an error node.
    const char c2 = pos + 2 < n ? t[pos + 2] : '\0';
    const char c3 = pos + 3 < n ? t[pos + 3] : '\0';
    if (c2 == '-') {
        if (c3 != '-')
            return errorNode("comment tag", pos + 2);
        const size_t end = t.find("-->", pos + 2);
        if (end == std::string::npos)
            return unterminated("Comment");
        return finish(NodeComment, end + 2);
    }
    if (c2 == '[') {
        if (c3 != 'C')
            return errorNode("tag", pos + 2);
        const size_t end = t.find("]]>", pos + 3);
        if (end == std::string::npos)
            return unterminated("CDATA Section");
        return finish(NodeCData, end + 2);
    }
    // Declarations standing outside a DOCTYPE are reported with the same node type as the DOCTYPE
    // itself.
    if (c2 == 'E' || c2 == 'A' || c2 == 'N') {
        const size_t end = ScanDeclarationEnd(t, pos + 2);
        if (end == std::string::npos)
            return unterminated("Doctype");
        return finish(NodeDoctype, end);
    }
    if (c2 != 'D')
        return errorNode("! tag", pos + 2);

    // DOCTYPE: ends at the first ">" outside the declarations nested in it.
    std::string message;
    // Used only to place the message about a bad nested declaration: it gives the end of the
    // declaration before it, or the start of the DOCTYPE when there is none.
    size_t lastDeclarationEnd = std::string::npos;
    size_t i = pos + 2;
    while (i < n) {
        const char c = t[i];
        if (c == '>')
            break;
        if (c != '<') {
            ++i;
            continue;
        }
        size_t end;
        if (i + 1 < n && t[i + 1] == '!') {
            const char d2 = i + 2 < n ? t[i + 2] : '\0';
            const char d3 = i + 3 < n ? t[i + 3] : '\0';
            // Nested comments need their own search, because an apostrophe in one would otherwise
            // open a literal and hide the closing ">".
            if (d2 == '-' && d3 == '-') {
                end = t.find("-->", i + 2);
                if (end != std::string::npos)
                    end += 2;
            } else {
                if (d2 != 'E' && d2 != 'A' && d2 != 'N' && message.empty()) {
                    const size_t where = lastDeclarationEnd != std::string::npos ? lastDeclarationEnd : pos;
                    message = At(d2 == '-' ? "Incorrect comment tag" : "Incorrect ! tag", where);
                }
                end = ScanDeclarationEnd(t, i + 2);
            }
        } else {
            end = ScanDeclarationEnd(t, i + 1);
        }
        if (end == std::string::npos) {
            // Makes the check after the loop report the whole DOCTYPE as unterminated, which takes
            // precedence over a message recorded earlier.
            i = n;
            break;
        }
        lastDeclarationEnd = end;
        i = end + 1;
    }
    if (i >= n)
        return unterminated("Doctype");
    // The error node still spans the whole DOCTYPE, so its nested declarations are not read again
    // as separate nodes.
    if (!message.empty())
        return fail(message, i);
    return finish(NodeDoctype, i);
}

// Expects an index freshly reset by ParseDocument. Returns the entry of the first element, or 0 if
// there is none; leaves the first error in m_result and marks entry 0 when there was one.
int32_t CXmlDocument::ParseElements() {
    m_result.clear();
    const std::string& t = m_text;
    bool illFormed = false;
    auto keep = [&](std::string message) {
        if (!illFormed)
            m_result = std::move(message);
        illFormed = true;
    };

    std::vector<int32_t> open; // entry indexes of the open start tags, outermost first
    open.reserve(6);
    std::vector<std::string_view> openNames;
    openNames.reserve(6);
    // Depths of the open elements by name, so an end tag finds its match without walking the
    // stack (a long run of stray end tags stays linear).
    std::unordered_map<std::string_view, std::vector<size_t>> depthsByName;
    int32_t parent = 0;
    int32_t first = 0;

    auto pop = [&]() {
        // Must come before openNames is popped, since the name is the key. The innermost element
        // holds the last depth listed for its name, so pop_back removes the right one. An emptied
        // list stays in the map, which is why lookups also test for empty.
        depthsByName[openNames.back()].pop_back();
        open.pop_back();
        openNames.pop_back();
    };

    // Closes the open elements from `depth` inward as not ended: each keeps only its start tag,
    // and its children follow it as siblings. Done as one splice so that every element moves
    // once, however deep the run.
    auto closeNotEnded = [&](size_t depth) {
        // For <a><b><c></a> this runs with depth 1: b takes c as its next sibling, c gets a as its
        // parent, and both keep only their start tags.
        const int32_t outer = open[depth];
        const int32_t container = Entry(outer).parent;
        int32_t tail = outer;
        for (size_t d = depth; d < open.size(); ++d) {
            XmlElementEntry& e = Entry(open[d]);
            // The entry shrinks to its start tag, because the former children now lie after it
            // rather than inside it.
            e.length = e.StartTagLength();
            e.SetTagLengths(e.StartTagLength(), 0);
            e.flags |= NoEndTagFlag;
            const int32_t firstChild = e.firstChild;
            e.firstChild = 0;
            if (!firstChild)
                continue;
            // An open element is the last child of the open element around it, so at this point
            // tail is open[d] itself and its children land directly after it.
            Entry(tail).nextSibling = firstChild;
            Entry(firstChild).previousSibling = tail;
            for (int32_t c = firstChild; c; c = Entry(c).nextSibling) {
                Entry(c).parent = container;
                // They now have a sibling before them, so none of them is a first child any more.
                Entry(c).flags &= ~FirstChildFlag;
                tail = c;
            }
        }
        Entry(tail).nextSibling = 0;
        // The first child's previousSibling holds the container's last child, so it has to follow
        // the new tail.
        Entry(Entry(container).firstChild).previousSibling = tail;
        while (open.size() > depth)
            pop();
        parent = container;
    };

    XmlNodeToken token;
    XmlParseCursor cursor;
    for (;;) {
        const int type = ParseNode(token, cursor);
        if (type == NodeEndOfText)
            break;
        if (type == NodeElement) {
            const int32_t e = NewEntry();
            if (!first)
                first = e;
            XmlElementEntry& x = Entry(e);
            x.start = token.start;
            x.length = token.length;
            // Provisional for an element with content: its end tag later extends the length. A
            // self-closing element keeps these values.
            x.SetTagLengths(token.length, 0);
            LinkBefore(parent, 0, e);
            if (!(token.flags & SelfClosingToken)) {
                const std::string_view name(t.data() + cursor.nameFirst,
                                            static_cast<size_t>(cursor.nameLength));
                // Recorded before the push, so that the stored depth is the element's own index in
                // `open`.
                depthsByName[name].push_back(open.size());
                open.push_back(e);
                openNames.push_back(name);
                parent = e;
            }
        } else if (type == NodeEndTag) {
            const std::string_view name(t.data() + cursor.nameFirst, static_cast<size_t>(cursor.nameLength));
            const auto it = depthsByName.find(name);
            // A stray end tag changes neither the stack nor the parent; it is only reported.
            if (it == depthsByName.end() || it->second.empty()) {
                keep("No start tag for end tag '" + std::string(name) + "' at offset " +
                     std::to_string(token.start));
                continue;
            }
            const size_t depth = it->second.back();
            if (depth + 1 < open.size()) {
                const XmlElementEntry& inner = Entry(open.back());
                // Built before closeNotEnded pops the names. <a><b></a> gives "End tag 'a' at
                // offset 7 does not match start tag 'b' at offset 3"; the first offset is that of
                // the "/".
                keep("End tag '" + std::string(name) + "' at offset " + std::to_string(token.start + 1) +
                     " does not match start tag '" + std::string(openNames.back()) + "' at offset " +
                     std::to_string(inner.start));
                closeNotEnded(depth + 1);
            }
            // Anything deeper is closed by now, so open[depth] is the top of the stack and pop()
            // removes this very element.
            XmlElementEntry& e = Entry(open[depth]);
            // From the "<" of the start tag through the ">" of the end tag: in <a><b></a> the
            // entry of a gets 6 + 4 - 0 = 10.
            e.length = token.start + token.length - e.start;
            e.SetTagLengths(e.StartTagLength(), token.length);
            parent = e.parent;
            pop();
        } else if (type == NodeError) {
            keep(token.text);
        }
    }
    // The message names the innermost open element, but closing from depth 0 flattens the whole
    // stack into siblings at document level.
    if (!open.empty()) {
        keep("Element '" + std::string(openNames.back()) + "' at offset " +
             std::to_string(Entry(open.back()).start) + " not ended");
        closeNotEnded(0);
    }
    if (illFormed)
        Entry(0).flags |= IllFormedFlag;
    return first;
}

bool CXmlDocument::ParseDocument() {
    // ParseElements clears m_result, so a message already there is saved first and joined with the
    // new one at the end.
    const std::string kept = m_result;
    std::string error;
    int32_t first = 0;
    bool illFormed = false;
    if (m_text.size() > static_cast<size_t>(INT_MAX) - 1) {
        // Offsets are 32-bit; a larger text is refused rather than indexed wrongly.
        ResetIndex(8);
        error = "Document too large";
        illFormed = true;
    } else {
        // A starting size of one entry per 64 bytes plus 8, so 6,400 bytes give 108. Text such as
        // <a/><a/> needs far more, so NewEntry has to cope with a full index.
        ResetIndex(static_cast<int64_t>(m_text.size() / 64) + 8);
        if (m_text.empty()) {
            error = "Empty document";
        } else {
            first = ParseElements();
            error = m_result;
            illFormed = (Entry(0).flags & IllFormedFlag) != 0;
            Entry(0).length = static_cast<int32_t>(m_text.size());
            if (!first) {
                // This message and the sibling one below replace whatever ParseElements reported;
                // illFormed still remembers that there was an error.
                error = "No root element";
            } else {
                Entry(0).firstChild = first;
                if (Entry(first).nextSibling)
                    error = "Root element has sibling";
            }
        }
    }
    // Positions are entry indexes, and those of the previous parse mean nothing in the rebuilt
    // index.
    m_parentPos = 0;
    m_currentPos = 0;
    m_childPos = 0;
    m_nodeType = 0;
    if (!kept.empty())
        m_result = error.empty() ? kept : kept + ", " + error;
    else
        m_result = error;
    // True needs exactly one element at document level and no parse error; text beside the root
    // does not count against it. Testing `first` first keeps 0 from being looked up as an element.
    return first && !Entry(first).nextSibling && !illFormed;
}
