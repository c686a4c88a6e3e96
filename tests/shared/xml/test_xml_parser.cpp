// Text in, element tree and first error out.
#include "support_xml.h"

#include <gtest/gtest.h>

namespace {

// Feeds XML strings to CXmlDocument::SetText and checks its return value, the error text and the
// element tree that results. The table-driven half runs a row of short documents through one test
// body, which compares the tree as DumpTree prints it. The XmlParseLimits tests build their input
// in code, because they need tags at the edge of a length field or tens of thousands of elements,
// and they mostly walk the entries directly. A failed parse still leaves a tree, so malformed
// input is checked for its tree as well as its error.
struct ParseCase {
    const char* label;
    std::string text;
    bool wellFormed;
    // Compared as a whole string, offsets included. Rows with wellFormed true expect it empty.
    std::string result;
    // Children stand in parentheses, siblings are split by commas, and ~ marks an element whose
    // end tag was not found: a(b~) is an ended a holding an unended b.
    std::string tree;
};

// GoogleTest prints a parameter through this operator, so a failing case is named by its label. It
// has to stay in the namespace of ParseCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
    return os << c.label;
}

class XmlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XmlParse, TreeAndError) {
    const ParseCase& c = GetParam();
    CXmlDocument doc;
    EXPECT_EQ(doc.SetText(c.text), c.wellFormed);
    EXPECT_EQ(doc.GetResult(), c.result);
    EXPECT_EQ(DumpTree(doc), c.tree);
    // Entry 0 stands for the document itself, not the root element. Its length must cover the
    // whole text even when parsing failed or the text is empty.
    const XmlElementEntry* document = doc.GetEntry(0);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->length, static_cast<int>(c.text.size()));
}

// An unended element does not keep what follows it as children: in <a><b/> the b becomes a
// sibling, giving a~,b.
const ParseCase kCases[] = {
    {"nested", "<a><b/><c x=\"1\">t</c></a>", true, "", "a(b,c)"},
    {"inner end tag missing", "<a><b></a>", false,
     "End tag 'a' at offset 7 does not match start tag 'b' at offset 3", "a(b~)"},
    {"end tag without start", "<a></b>", false, "No start tag for end tag 'b' at offset 3", "a~"},
    {"lone start tag", "<a>", false, "Element 'a' at offset 0 not ended", "a~"},
    {"open root with empty child", "<a><b/>", false, "Root element has sibling", "a~,b"},
    {"two roots", "<a/><b/>", false, "Root element has sibling", "a,b"},
    {"text only", "hello", false, "No root element", ""},
    {"comment only", "<!-- x -->", false, "No root element", ""},
    {"digit name", "<1/>", false, "No root element", ""},
    {"quoted gt in value", "<a b='x>y'/>", true, "", "a"},
    {"declaration comment cdata", "<?xml version='1.0'?><!-- c --><a><![CDATA[<b>]]></a>", true, "", "a"},
    {"doctype with entity", "<!DOCTYPE a [<!ENTITY e \"x>y\">]><a/>", true, "", "a"},
    {"doctype with comment", "<!DOCTYPE a [<!-- it's > -->]><a/>", true, "", "a"},
    {"empty", "", false, "Empty document", ""},
    // Closing several open elements at once: children follow their element, in order.
    {"run closed by outer end tag", "<r><a><b><x/></b><c><y/></r>", false,
     "End tag 'r' at offset 25 does not match start tag 'c' at offset 17", "r(a~,b(x),c~,y)"},
    {"whitespace and text between", " \r\n<a>\r\n <b>x &amp; y</b>\r\n</a>\r\n", true, "", "a(b)"},
    {"self closing after blank", "<a><b /><c x='1'/><d x=\"1\"/></a>", true, "", "a(b,c,d)"},
    {"slash after unquoted value", "<a b=c/>", false, "Element 'a' at offset 0 not ended", "a~"},
    {"slash after bare name", "<a b/>", false, "Element 'a' at offset 0 not ended", "a~"},
    {"markup in text", "<a>x > y</a>", true, "", "a"},
    {"high bytes in names", "<\xe9t\xe9><b\xff/></\xe9t\xe9>", true, "", "\xe9t\xe9(b\xff)"},
    // Unterminated nodes: the node's kind and start.
    {"start tag unterminated", "<a><b x='1'", false, "Element tag at offset 3 unterminated", "a~"},
    {"end tag unterminated", "<a></a", false, "Element end tag at offset 3 unterminated", "a~"},
    {"comment unterminated", "<a><!-- x", false, "Comment at offset 3 unterminated", "a~"},
    {"cdata unterminated", "<a><![CDATA[ x ]>", false, "CDATA Section at offset 3 unterminated", "a~"},
    {"pi unterminated", "<a><?pi x ?", false, "Processing instruction at offset 3 unterminated", "a~"},
    {"doctype unterminated", "<a/><!DOCTYPE a [<!ENTITY e \"v\">", false, "Doctype at offset 4 unterminated",
     "a"},
    {"lone lt", "<a/><", false, "tag at offset 4 unterminated", "a"},
    {"bad bang unterminated", "<a/><!x", false, "tag at offset 4 unterminated", "a"},
    {"quoted lt in start tag", "<a b=\"<\"/>", true, "", "a"},
    // Malformed markup starts.
    {"bad name character", "<a>< b/></a>", false, "Incorrect tag name character at offset 3", "a"},
    {"bad comment", "<a><!-x--></a>", false, "Incorrect comment tag at offset 3", "a"},
    {"bad cdata", "<a><![x]></a>", false, "Incorrect tag at offset 3", "a"},
    {"bad bang", "<a><!y></a>", false, "Incorrect ! tag at offset 3", "a"},
    {"bad declaration in doctype", "<!DOCTYPE a [<!ENTITY e \"v\"><!DOCTYPE b>]><a/>", false,
     "Incorrect ! tag at offset 27", "a"},
    {"error node stops before lt", "<a><1 x<b/></a>", false, "Incorrect tag name character at offset 3",
     "a(b)"},
    {"later error not kept", "<a></b></c>", false, "No start tag for end tag 'b' at offset 3", "a~"},
    {"empty comment", "<a><!--></a>", true, "", "a"},
};

// The cases are numbered by their place in the table, so a row inserted in the middle renumbers
// the test names after it.
INSTANTIATE_TEST_SUITE_P(Cases, XmlParse, ::testing::ValuesIn(kCases));

TEST(XmlParseLimits, StartTagLongerThanItsFieldIsAnError) {
    // The value alone has the maximum length, so the 9 characters of markup round it push the tag
    // over the limit.
    const std::string big(CXmlDocument::MaxStartTagLength, 'y');
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetText("<r><a x=\"" + big + "\"/></r>"));
    EXPECT_EQ(doc.GetResult(), "Element tag at offset 3 too long");
    // The rejected tag leaves no element behind, and r is still closed by its own end tag.
    EXPECT_EQ(DumpTree(doc), "r");
}

// The 9 is the 6 characters of <a x=" plus the 3 of "/>, so the limit itself is still allowed.
TEST(XmlParseLimits, StartTagThatJustFitsIsKept) {
    // "<a x=\"" + value + "\"/>" is exactly the field's maximum.
    const std::string value(CXmlDocument::MaxStartTagLength - 9, 'y');
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetText("<r><a x=\"" + value + "\"/></r>"));
    // Stops the test here if navigation fails, since the next line dereferences the entry at the
    // current position.
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement() && doc.FindElement("a"));
    EXPECT_EQ(doc.GetEntry(doc.GetCurrentPosition())->StartTagLength(), CXmlDocument::MaxStartTagLength);
    EXPECT_EQ(doc.GetAttribute("x"), value);
}

TEST(XmlParseLimits, EndTagLongerThanItsFieldIsAnError) {
    CXmlDocument doc;
    // The end tag is 3 + 1100 + 1 = 1104 characters long. It is not applied, so a stays unended in
    // the tree, while the error from offset 6 is the one kept.
    EXPECT_FALSE(doc.SetText("<r><a></a" + std::string(1100, ' ') + "></r>"));
    EXPECT_EQ(doc.GetResult(), "Element end tag at offset 6 too long");
    EXPECT_EQ(DumpTree(doc), "r(a~)");
}

TEST(XmlParseLimits, DeepNestingIsIndexedWithoutRecursion) {
    const int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText(text));
    int level = 0;
    // Each round goes one level down. The innermost a is entered too and counted, then the search
    // inside it finds nothing and ends the loop.
    while (doc.FindElement("a") && doc.EnterElement())
        ++level;
    EXPECT_EQ(level, depth);
}

TEST(XmlParseLimits, DeepUnterminatedNestingBecomesSiblings) {
    const int depth = 100000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a><b/>";
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetText(text));
    EXPECT_EQ(doc.GetResult(), "Root element has sibling");
    // Every element ends up at the top level, in text order.
    int count = 0;
    // Below any offset, so the first element, which starts at 0, passes the strict comparison.
    int lastStart = -1;
    bool ordered = true;
    // Index 0 is the document entry and can't be a sibling, so it serves as the end of the list.
    for (int e = doc.GetEntry(0)->firstChild; e; e = doc.GetEntry(e)->nextSibling) {
        ordered = ordered && doc.GetEntry(e)->start > lastStart && doc.GetEntry(e)->parent == 0;
        lastStart = doc.GetEntry(e)->start;
        ++count;
    }
    EXPECT_TRUE(ordered);
    EXPECT_EQ(count, 2 * depth);
}

// Comparing each stray tag with every open element would take about 2.5 billion steps. The first
// stray one starts at 3 + 50,000 * 3 = 150003.
TEST(XmlParseLimits, ManyStrayEndTagsKeepTheFirstError) {
    // Each stray end tag is looked up among 50,000 open elements.
    std::string text = "<r>";
    for (int i = 0; i < 50000; ++i)
        text += "<a>";
    for (int i = 0; i < 50000; ++i)
        text += "</b>";
    for (int i = 0; i < 50000; ++i)
        text += "</a>";
    text += "</r>";
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetText(text));
    EXPECT_EQ(doc.GetResult(), "No start tag for end tag 'b' at offset 150003");
    // The stray end tags must not have closed or detached anything: r can still be entered and
    // holds an a.
    ASSERT_TRUE(doc.FindElement("r") && doc.EnterElement() && doc.FindElement("a"));
}

} // namespace
