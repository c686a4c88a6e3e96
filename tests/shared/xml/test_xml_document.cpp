// Navigation, attributes, editing and the entity coding of CXmlDocument.
#include "support_xml.h"

#include <gtest/gtest.h>

namespace {

// RecordsX stands between the two Records, and the IDs run downwards, so a match by prefix or a
// sorted result would show.
const std::string kBook = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                          "<HEALTHCHECK>\r\n"
                          "<Records ID=\"000002\" Name=\"Two\" />\r\n"
                          "<RecordsX ID=\"x\" />\r\n"
                          "<Records ID=\"000001\" Name=\"One\" />\r\n"
                          "</HEALTHCHECK>\r\n";

TEST(XmlNavigation, ReadsRecordsOfOneNameInOrder) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(kBook));
    ASSERT_TRUE(doc.FindElement("HEALTHCHECK"));
    ASSERT_TRUE(doc.EnterElement());
    std::vector<std::string> ids;
    // Each search goes on after the current element, so the loop visits the matching siblings once
    // and ends at the first failure.
    while (doc.FindElement("Records"))
        ids.push_back(doc.GetAttribute("ID"));
    EXPECT_EQ(ids, (std::vector<std::string>{"000002", "000001"}));
    ASSERT_TRUE(doc.LeaveElement());
    // HEALTHCHECK is at the top level, so there is nothing further to leave; the failed call must
    // keep it as the current element.
    EXPECT_FALSE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentPosition()), "HEALTHCHECK");
    // Entering again resumes where the walk left the level.
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_FALSE(doc.FindElement("Records"));
}

TEST(XmlNavigation, NamesMatchWholeOnly) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<r><RecordsX/><Rec/><Records a='1'/></r>"));
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement());
    // Both a longer name and a shorter one come first, and the search has to pass over them.
    ASSERT_TRUE(doc.FindElement("Records"));
    EXPECT_EQ(doc.GetAttribute("a"), "1");
    EXPECT_FALSE(doc.FindElement("Records"));
    // An empty name matches any element; a name may go on after a blank or "=".
    CXmlDocument again;
    ASSERT_TRUE(again.SetText("<r><x/><y/></r>"));
    ASSERT_TRUE(again.FindElement("") && again.EnterElement());
    EXPECT_TRUE(again.FindElement("y extra"));
}

// A new document has no current element, and each of these calls must report that through its
// result.
TEST(XmlNavigation, NothingToFindBeforeAParse) {
    CXmlDocument doc;
    EXPECT_FALSE(doc.FindElement("a"));
    EXPECT_FALSE(doc.EnterElement());
    EXPECT_FALSE(doc.LeaveElement());
    EXPECT_EQ(doc.GetAttribute("a"), "");
    EXPECT_FALSE(doc.RemoveElement());
}

TEST(XmlNavigation, IllFormedDocumentIsStillReadable) {
    CXmlDocument doc;
    // The second Records is never closed. SetText reports the error but still leaves an index that
    // can be searched, so its false result does not mean an empty document.
    EXPECT_FALSE(doc.SetText("<r><Records ID=\"1\"/><Records ID=\"2\"></r>"));
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("Records"));
    EXPECT_EQ(doc.GetAttribute("ID"), "1");
}

struct AttrCase {
    const char* label;
    std::string tag;
    std::string name;
    std::string value;
};
// Lets GoogleTest print the label for a failed case in place of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const AttrCase& c) {
    return os << c.label;
}
class XmlAttribute : public ::testing::TestWithParam<AttrCase> {};

TEST_P(XmlAttribute, ReadsValue) {
    const AttrCase& c = GetParam();
    CXmlDocument doc;
    // The result is not asserted, as the table is only about what GetAttribute reads from the tag.
    doc.SetText(c.tag);
    ASSERT_TRUE(doc.FindElement("a"));
    EXPECT_EQ(doc.GetAttribute(c.name), c.value);
}

// An unquoted value runs up to a blank or ">", so "b=5/>" gives "5/" while "b=5 />" gives "5". A
// numeric reference becomes one byte: "&#xe9;" is read as E9, not as a UTF-8 pair.
const AttrCase kAttrCases[] = {
    {"double quoted", "<a b=\"x y\"/>", "b", "x y"},
    {"single quoted", "<a b='x \"y\"'/>", "b", "x \"y\""},
    {"unquoted", "<a b=5/>", "b", "5/"},
    {"unquoted before blank", "<a b=5 />", "b", "5"},
    {"no value gives own name", "<a b c=\"1\"/>", "b", "b"},
    {"entity reference", "<a b=\"1&amp;2\"/>", "b", "1&2"},
    {"all named references", "<a b=\"&lt;&gt;&apos;&quot;&amp;\"/>", "b", "<>'\"&"},
    {"numeric references", "<a b=\"&#65;&#x42;&#xe9;\"/>", "b", "AB\xe9"},
    {"first of two", "<a b=\"1\" b=\"2\"/>", "b", "1"},
    {"missing", "<a b=\"1\"/>", "c", ""},
    {"prefix is not a match", "<a bc=\"1\"/>", "b", ""},
    {"blanks around equals", "<a b = \"1\" />", "b", "1"},
    {"tag name is not an attribute", "<a a2=\"1\"/>", "a", ""},
    {"case counts", "<a B=\"1\"/>", "b", ""},
    {"value with gt inside quotes", "<a b='x>y' c=\"2\"/>", "c", "2"},
    {"high bytes kept", "<a b=\"\xe9\xff\"/>", "b", "\xe9\xff"},
};
INSTANTIATE_TEST_SUITE_P(Cases, XmlAttribute, ::testing::ValuesIn(kAttrCases));

// Names come back undecoded, so "A&amp;b" keeps its reference, unlike a value. The count starts at
// 0, and a position outside the tag, negative or too high, gives an empty name.
TEST(XmlAttributeNames, ByPositionAsWritten) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<a Name=\"n\" ID='1' A&amp;b=\"x\" flag />"));
    ASSERT_TRUE(doc.FindElement("a"));
    EXPECT_EQ(doc.GetAttributeName(0), "Name");
    EXPECT_EQ(doc.GetAttributeName(1), "ID");
    EXPECT_EQ(doc.GetAttributeName(2), "A&amp;b");
    EXPECT_EQ(doc.GetAttributeName(3), "flag");
    EXPECT_EQ(doc.GetAttributeName(4), "");
    EXPECT_EQ(doc.GetAttributeName(-1), "");
}

TEST(XmlAttributeNames, DeclarationAttributes) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<?xml version=\"1.0\"?>\r\n<a/>"));
    ASSERT_TRUE(doc.AddProcessingInstruction("pi"));
    // After the insertion the instruction is the current node, so the attribute goes to it and not
    // to the element "a".
    ASSERT_TRUE(doc.SetAttribute(doc.GetCurrentPosition(), "k", "v"));
    EXPECT_EQ(doc.GetAttribute("k"), "v");
    EXPECT_EQ(doc.GetAttributeName(0), "k");
}

struct SetCase {
    const char* label;
    std::string before;
    std::string name;
    std::string value;
    std::string after;
};
std::ostream& operator<<(std::ostream& os, const SetCase& c) {
    return os << c.label;
}
class XmlSetAttribute : public ::testing::TestWithParam<SetCase> {};

TEST_P(XmlSetAttribute, EditsStartTag) {
    const SetCase& c = GetParam();
    CXmlDocument doc;
    // The sibling "z" makes stale offsets visible: when the start tag of "a" grows or shrinks, the
    // start of "z" has to move by the same amount.
    doc.SetText("<r>" + c.before + "<z/></r>");
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement() && doc.FindElement("a"));
    EXPECT_TRUE(doc.SetAttribute(doc.GetCurrentPosition(), c.name, c.value));
    EXPECT_EQ(doc.GetText(), "<r>" + c.after + "<z/></r>");
    // The text holds the escaped value, while reading it back has to give the value as it was
    // passed in.
    EXPECT_EQ(doc.GetAttribute(c.name), c.value);
    EXPECT_EQ(IndexMismatch(doc), "");
}

// Only the attribute that is set gets rewritten, always in double quotes; "c=2" beside it stays
// unquoted. A new attribute goes behind the last one and before the blank of " />", so the tag
// keeps its ending.
const SetCase kSetCases[] = {
    {"replace", "<a b=\"1\" />", "b", "22", "<a b=\"22\" />"},
    {"single quoted becomes double", "<a b='1'/>", "b", "2", "<a b=\"2\"/>"},
    {"unquoted becomes quoted", "<a b=1 c=2>t</a>", "b", "x", "<a b=\"x\" c=2>t</a>"},
    {"add keeps blank slash", "<a b=\"1\" />", "c", "2", "<a b=\"1\" c=\"2\" />"},
    {"add to bare tag", "<a>t</a>", "c", "2", "<a c=\"2\">t</a>"},
    {"add without blank", "<a/>", "c", "2", "<a c=\"2\"/>"},
    {"escapes markup and quotes", "<a/>", "c", "<\"&'>", "<a c=\"&lt;&quot;&amp;&apos;&gt;\"/>"},
    {"value for bare name", "<a b c=\"1\"/>", "b", "v", "<a b=\"v\" c=\"1\"/>"},
    {"empty value", "<a b=\"1\"/>", "b", "", "<a b=\"\"/>"},
};
INSTANTIATE_TEST_SUITE_P(Cases, XmlSetAttribute, ::testing::ValuesIn(kSetCases));

TEST(XmlSetAttribute, RefusedWhenStartTagWouldOutgrowItsField) {
    CXmlDocument doc;
    doc.SetText("<r><a/></r>");
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement() && doc.FindElement("a"));
    // The value alone is as long as the longest start tag allowed, so with "<a b=" around it the
    // tag must be too long. The refusal has to leave the text untouched.
    EXPECT_FALSE(
        doc.SetAttribute(doc.GetCurrentPosition(), "b", std::string(CXmlDocument::MaxStartTagLength, 'v')));
    EXPECT_EQ(doc.GetText(), "<r><a/></r>");
}

TEST(XmlSetAttribute, NothingWithoutANode) {
    CXmlDocument doc;
    doc.SetText("<r/>");
    // 0 is the position when no element is current, and 99 lies beyond the entries of this
    // document. Neither may change the text.
    EXPECT_FALSE(doc.SetAttribute(0, "b", "1"));
    EXPECT_FALSE(doc.SetAttribute(99, "b", "1"));
    EXPECT_EQ(doc.GetText(), "<r/>");
}

TEST(XmlWriting, NewFileInTheClientsForm) {
    CXmlDocument doc;
    // The declaration is added first because each later node is placed relative to the current
    // one; the root element then follows it.
    ASSERT_TRUE(doc.AddProcessingInstruction("xml"));
    doc.SetAttribute(doc.GetCurrentPosition(), "version", "1.0");
    doc.SetAttribute(doc.GetCurrentPosition(), "encoding", "ISO-8859-1");
    ASSERT_TRUE(doc.AddElement("HEALTHCHECK", "", 0));
    ASSERT_TRUE(doc.EnterElement());
    // The record just added becomes current and InsertBefore puts the next one in front of it, so
    // adding 1, 2, 3 leaves 3, 2, 1 in the text.
    for (const char* id : {"1", "2", "3"}) {
        ASSERT_TRUE(
            doc.AddElement("Records", "", CXmlDocument::InsertBefore | CXmlDocument::BlankBeforeSlash));
        doc.SetAttribute(doc.GetCurrentPosition(), "ID", id);
        doc.SetAttribute(doc.GetCurrentPosition(), "Name", std::string("n") + id);
    }
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetText(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                             "<HEALTHCHECK>\r\n"
                             "<Records ID=\"3\" Name=\"n3\" />\r\n"
                             "<Records ID=\"2\" Name=\"n2\" />\r\n"
                             "<Records ID=\"1\" Name=\"n1\" />\r\n"
                             "</HEALTHCHECK>\r\n");
    // The index follows the text, so the document reads back in file order at once.
    EXPECT_EQ(IndexMismatch(doc), "");
    // Entering resumes at the last added record; the walk goes on in text order.
    ASSERT_TRUE(doc.EnterElement());
    // The current record is read before the loop, since FindElement moves on first and would skip
    // it.
    std::vector<std::string> ids{doc.GetAttribute("ID")};
    while (doc.FindElement("Records"))
        ids.push_back(doc.GetAttribute("ID"));
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "2", "1"}));
}

struct AddCase {
    const char* label;
    std::string before;
    std::string path; // elements to find and enter, "/"-separated; the last is found, not entered
    std::string name;
    std::string text;
    unsigned flags;
    std::string after;
};
std::ostream& operator<<(std::ostream& os, const AddCase& c) {
    return os << c.label;
}
class XmlAddElement : public ::testing::TestWithParam<AddCase> {};

TEST_P(XmlAddElement, InsertsText) {
    const AddCase& c = GetParam();
    CXmlDocument doc;
    doc.SetText(c.before);
    // For "a/c" the first pass finds and enters "a" and cuts the rest to "c"; the second finds
    // "c", sees no slash and stops. So "c" is current but not entered. An empty path leaves no
    // element current.
    std::string rest = c.path;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string step = rest.substr(0, slash);
        ASSERT_TRUE(doc.FindElement(step)) << step;
        if (slash == std::string::npos)
            break;
        ASSERT_TRUE(doc.EnterElement());
        rest = rest.substr(slash + 1);
    }
    ASSERT_TRUE(doc.AddElement(c.name, c.text, c.flags));
    EXPECT_EQ(doc.GetText(), c.after);
    EXPECT_EQ(IndexMismatch(doc), "");
    // With AddInside the parent stays current and the new element becomes its child position;
    // without it the new element itself is current.
    EXPECT_EQ(
        doc.GetTagName(c.flags & CXmlDocument::AddInside ? doc.GetChildPosition() : doc.GetCurrentPosition()),
        c.name);
}

const unsigned kBefore = CXmlDocument::InsertBefore;
const unsigned kInside = CXmlDocument::AddInside;
const unsigned kBlank = CXmlDocument::BlankBeforeSlash;

// Opening an empty element removes only its slash, so "<a />" becomes "<a >" with the blank kept.
// "]]>" would end a CDATA section early, so "x]]>y" is split into one section with "x]]" and one
// with ">y". Where text follows on the same line, the line break goes after the new element, not
// before it.
const AddCase kAddCases[] = {
    {"first child of empty element", "<x/>\r\n<HEALTHCHECK/>\r\n", "HEALTHCHECK", "Records", "",
     kInside | kBefore | kBlank, "<x/>\r\n<HEALTHCHECK>\r\n<Records />\r\n</HEALTHCHECK>\r\n"},
    {"first child of element with blank slash", "<a />", "a", "b", "", kInside, "<a >\r\n<b/>\r\n</a>"},
    {"into start and end tag", "<a></a>", "a", "b", "", kInside, "<a>\r\n<b/>\r\n</a>"},
    {"as first of several", "<a>\r\n<c/>\r\n</a>", "a", "b", "", kInside | kBefore,
     "<a>\r\n<b/>\r\n<c/>\r\n</a>"},
    {"as last of several", "<a>\r\n<c/>\r\n</a>", "a", "b", "", kInside, "<a>\r\n<c/>\r\n<b/>\r\n</a>"},
    {"after current", "<a>\r\n<c/>\r\n<d/>\r\n</a>", "a/c", "b", "", 0,
     "<a>\r\n<c/>\r\n<b/>\r\n<d/>\r\n</a>"},
    {"before current", "<a>\r\n<c/>\r\n<d/>\r\n</a>", "a/d", "b", "", kBefore,
     "<a>\r\n<c/>\r\n<b/>\r\n<d/>\r\n</a>"},
    {"with text", "<a>\r\n</a>", "a", "b", "1 < 2 & 'q'", kInside,
     "<a>\r\n<b>1 &lt; 2 &amp; 'q'</b>\r\n</a>"},
    {"with text and quotes", "<a>\r\n</a>", "a", "b", "'q\"", kInside | CXmlDocument::EscapeQuotes,
     "<a>\r\n<b>&apos;q&quot;</b>\r\n</a>"},
    {"as cdata", "<a>\r\n</a>", "a", "b", "x]]>y", kInside | CXmlDocument::TextAsCData,
     "<a>\r\n<b><![CDATA[x]]]]><![CDATA[>y]]></b>\r\n</a>"},
    {"without line break", "<a><c/></a>", "a", "b", "", kInside | CXmlDocument::NoLineBreak,
     "<a><c/><b/></a>"},
    {"before text keeps text", "<a>\r\n<c/> tail\r\n</a>", "a/c", "b", "", 0,
     "<a>\r\n<c/><b/>\r\n tail\r\n</a>"},
    {"top level at end", "<a/>\r\n", "a", "b", "", 0, "<a/>\r\n<b/>\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Cases, XmlAddElement, ::testing::ValuesIn(kAddCases));

TEST(XmlAddElement, StartTagOnlyThenChildGetsEndTag) {
    CXmlDocument doc;
    doc.SetText("<r>\r\n</r>");
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement());
    // The text gets "<s>" with no end tag, and NoEndTagFlag records this in the entry. The end tag
    // is written once a child is added, since without it nothing would show where the content
    // ends.
    ASSERT_TRUE(doc.AddElement("s", "", CXmlDocument::StartTagOnly));
    EXPECT_EQ(doc.GetText(), "<r>\r\n<s>\r\n</r>");
    EXPECT_NE(doc.GetEntry(doc.GetCurrentPosition())->flags & CXmlDocument::NoEndTagFlag, 0u);
    ASSERT_TRUE(doc.AddElement("t", "", CXmlDocument::AddInside));
    EXPECT_EQ(doc.GetText(), "<r>\r\n<s>\r\n<t/>\r\n</s>\r\n</r>");
    EXPECT_EQ(IndexMismatch(doc), "");
    // Text needs an end tag behind it, so it is refused together with StartTagOnly.
    EXPECT_FALSE(doc.AddElement("u", "text", CXmlDocument::StartTagOnly));
}

TEST(XmlAddElement, InsideNeedsACurrentElement) {
    CXmlDocument doc;
    doc.SetText("<r/>");
    // SetText leaves no element current, so although "r" exists there is no parent to add to. The
    // call has to fail without touching the text.
    EXPECT_FALSE(doc.AddElement("a", "", CXmlDocument::AddInside));
    EXPECT_EQ(doc.GetText(), "<r/>");
}

TEST(XmlRemoveElement, OnlyChildLeavesStartAndEndTag) {
    CXmlDocument doc;
    doc.SetText("<p>\r\n<c/>\r\n</p>");
    ASSERT_TRUE(doc.FindElement("p") && doc.EnterElement() && doc.FindElement("c"));
    ASSERT_TRUE(doc.RemoveElement());
    // The line of the child goes with it, but the parent keeps separate start and end tags and
    // does not shrink to "<p/>".
    EXPECT_EQ(doc.GetText(), "<p>\r\n</p>");
    // With no sibling before the removed element the position falls back to 0, so a second removal
    // has nothing to act on.
    EXPECT_EQ(doc.GetCurrentPosition(), 0);
    EXPECT_EQ(doc.GetNodeType(), 0);
    EXPECT_FALSE(doc.RemoveElement());
    EXPECT_EQ(IndexMismatch(doc), "");
}

TEST(XmlRemoveElement, PreviousSiblingBecomesCurrent) {
    CXmlDocument doc;
    doc.SetText("<p>\r\n<a/>\r\n<b><x/></b>\r\n<c/>\r\n</p>\r\n");
    ASSERT_TRUE(doc.FindElement("p") && doc.EnterElement() && doc.FindElement("b"));
    // The index is kept on purpose, to be used after the element has gone.
    const int removed = doc.GetCurrentPosition();
    ASSERT_TRUE(doc.RemoveElement());
    EXPECT_EQ(doc.GetText(), "<p>\r\n<a/>\r\n<c/>\r\n</p>\r\n");
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentPosition()), "a");
    // The current element is now "a", the one before the gap, so a search goes on with "c" and a
    // walk that removes elements skips none.
    EXPECT_TRUE(doc.FindElement("c"));
    EXPECT_EQ(IndexMismatch(doc), "");
    // A removed element cannot be edited through an index kept from before.
    EXPECT_FALSE(doc.SetAttribute(removed, "k", "v"));
}

TEST(XmlEditing, ManyEditsKeepIndexInStep) {
    CXmlDocument doc;
    doc.SetText("<r>\r\n<a><b/></a>\r\n<c/>\r\n</r>\r\n");
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement());
    for (int i = 0; i < 20; ++i) {
        // Even steps add after the current element, odd ones before it, and every third step
        // starting with 0 removes the new element again. Seven of the 20 go this way, and 13 stay.
        ASSERT_TRUE(doc.AddElement("n", "", i % 2 ? CXmlDocument::InsertBefore : 0));
        doc.SetAttribute(doc.GetCurrentPosition(), "i", std::to_string(i));
        if (i % 3 == 0)
            doc.RemoveElement();
        // Compared after each step, so the first edit that puts the index out of step is named by
        // its number.
        ASSERT_EQ(IndexMismatch(doc), "") << i;
    }
}

TEST(XmlProcessingInstruction, BeforeCurrentElement) {
    CXmlDocument doc;
    doc.SetText("<r>\r\n<a/>\r\n<b/>\r\n</r>");
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement() && doc.FindElement("b"));
    ASSERT_TRUE(doc.AddProcessingInstruction("pi"));
    EXPECT_EQ(doc.GetText(), "<r>\r\n<a/>\r\n<?pi?>\r\n<b/>\r\n</r>");
    // The instruction is now the current node, yet the current position names "a", the element
    // before it. Code that needs to tell the two apart must look at the node type.
    EXPECT_EQ(doc.GetNodeType(), CXmlDocument::NodeProcessingInstruction);
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentPosition()), "a");
    EXPECT_EQ(IndexMismatch(doc), "");
}

TEST(XmlProcessingInstruction, AtStartOfContent) {
    CXmlDocument doc;
    doc.SetText("<r>\r\n<a/>\r\n</r>");
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement());
    // Right after EnterElement no child is current, so the instruction goes to the start of the
    // content, before "a".
    ASSERT_TRUE(doc.AddProcessingInstruction("pi"));
    EXPECT_EQ(doc.GetText(), "<r>\r\n<?pi?>\r\n<a/>\r\n</r>");
    EXPECT_EQ(IndexMismatch(doc), "");
}

struct EscapeCase {
    std::string in;
    unsigned flags;
    std::string out;
};
class XmlEscape : public ::testing::TestWithParam<EscapeCase> {};
TEST_P(XmlEscape, Escapes) {
    EXPECT_EQ(CXmlDocument::EscapeText(GetParam().in, GetParam().flags), GetParam().out);
}
// Without flags quotes stay as they are, and with 0x100 they are escaped too. With 0x8 an "&" that
// already begins a reference is left alone, so "&amp;" is not escaped twice; in "& a;" and "&;" no
// name follows the "&", so it becomes "&amp;".
const EscapeCase kEscapeCases[] = {
    {"<a & b>", 0, "&lt;a &amp; b&gt;"},
    {"'\"", 0, "'\""},
    {"'\"<", 0x100, "&apos;&quot;&lt;"},
    {"&amp; &#65; &x-1.y; & a; &;", 0x8, "&amp; &#65; &x-1.y; &amp; a; &amp;;"},
    {"&amp;", 0, "&amp;amp;"},
    {"\xe9\x80", 0x100, "\xe9\x80"},
};
INSTANTIATE_TEST_SUITE_P(Cases, XmlEscape, ::testing::ValuesIn(kEscapeCases));

struct UnescapeCase {
    std::string in;
    // How many bytes of the input are read; -1 takes all of it.
    int length;
    std::string out;
};
class XmlUnescape : public ::testing::TestWithParam<UnescapeCase> {};
TEST_P(XmlUnescape, Unescapes) {
    EXPECT_EQ(CXmlDocument::UnescapeText(GetParam().in, GetParam().length), GetParam().out);
}
// Only values from 1 to 255 fit into one byte, so "&#0;" and "&#256;" stay as written. Six
// characters after "#" are still decoded, as in "000065" or "x00041", but seven are not. Decoding
// runs once: "&amp;amp;" gives "&amp;" and not "&". A length of 4 cuts "a&lt;b" before the
// semicolon and leaves "a&lt", while 5 completes the reference and gives "a<".
const UnescapeCase kUnescapeCases[] = {
    {"&lt;&gt;&amp;&apos;&quot;", -1, "<>&'\""},
    {"&#65;&#x41;&#xff;&#255;", -1, "AA\xff\xff"},
    {"&#0; &#256; &#x100;", -1, "&#0; &#256; &#x100;"},
    {"&#000065;", -1, "A"},
    {"&#0000065;", -1, "&#0000065;"},
    {"&#x00041;", -1, "A"},
    {"&#; &#x; &#X41; &nbsp; &", -1, "&#; &#x; &#X41; &nbsp; &"},
    {"&amp;amp;", -1, "&amp;"},
    {"a&lt;b", 4, "a&lt"},
    {"a&lt;b", 5, "a<"},
};
INSTANTIATE_TEST_SUITE_P(Cases, XmlUnescape, ::testing::ValuesIn(kUnescapeCases));

} // namespace
