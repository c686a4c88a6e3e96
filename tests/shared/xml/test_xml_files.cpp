// Loading and saving: bytes kept exactly whatever the declaration names, error texts.
#include "support_xml.h"

#include <gtest/gtest.h>

namespace {

std::string AllHighBytes() {
    std::string s;
    for (int b = 0x80; b <= 0xFF; ++b)
        s += static_cast<char>(b);
    return s;
}

TEST(XmlFiles, Latin1WithCrLfRoundTripsByteForByte) {
    // Values hold every byte from 0x80 up (ISO-8859-1), and lines end in CR LF, LF or nothing.
    const std::string bytes =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>\r\n<Records Name=\"" +
        AllHighBytes() + "\" />\n<Records Name='\xe9\r\n' />\r\n</HEALTHCHECK>";
    const std::string path = TempPath("latin1.xml");
    WriteBytes(path, bytes);
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path)) << doc.GetResult();
    EXPECT_EQ(doc.GetResult(), std::to_string(bytes.size()) + " bytes");
    EXPECT_EQ(doc.GetText(), bytes);
    ASSERT_TRUE(doc.FindElement("HEALTHCHECK") && doc.EnterElement() && doc.FindElement("Records"));
    EXPECT_EQ(doc.GetAttribute("Name"), AllHighBytes());
    const std::string out = TempPath("latin1-out.xml");
    ASSERT_TRUE(doc.SaveFile(out));
    EXPECT_EQ(doc.GetResult(), std::to_string(bytes.size()) + " bytes");
    EXPECT_EQ(ReadBytes(out), bytes);
}

// Every declaration leaves the bytes as they are: a value the other encoding cannot hold (a
// Latin-1 byte in a UTF-8 file, a "\u20ac" in a Latin-1 one) and bytes that are no text at all
// come back from load and save unchanged, and an edit changes only what it sets.
struct ByteCase {
    const char* label;
    std::string value; // the attribute's bytes in the file
};
std::ostream& operator<<(std::ostream& os, const ByteCase& c) {
    return os << c.label;
}

struct Declaration {
    std::string text;     // what stands before the root
    std::string encoding; // what GetDeclaredEncoding reads from it
};

const Declaration kDeclarations[] = {
    {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n", "ISO-8859-1"},
    {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", "UTF-8"},
    {"<?xml version=\"1.0\" encoding='utf-8'?>\r\n", "utf-8"},
    {"<?xml version=\"1.0\"?>\r\n", ""},
    {"", ""},
};

class XmlBytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(XmlBytes, LoadAndSaveKeepThemForEveryDeclaration) {
    const ByteCase& c = GetParam();
    for (const Declaration& d : kDeclarations) {
        SCOPED_TRACE(d.text);
        const std::string bytes = d.text + "<R>\r\n<a b=\"" + c.value + "\" />\r\n</R>\r\n";
        const std::string path = TempPath("bytes.xml");
        WriteBytes(path, bytes);
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(path)) << doc.GetResult();
        EXPECT_EQ(doc.GetText(), bytes);
        EXPECT_EQ(doc.GetDeclaredEncoding(), d.encoding);
        ASSERT_TRUE(doc.FindElement("R") && doc.EnterElement() && doc.FindElement("a"));
        EXPECT_EQ(doc.GetAttribute("b"), c.value);
        const std::string out = TempPath("bytes-out.xml");
        ASSERT_TRUE(doc.SaveFile(out));
        EXPECT_EQ(doc.GetResult(), std::to_string(bytes.size()) + " bytes");
        EXPECT_EQ(ReadBytes(out), bytes);

        // An edit elsewhere in the element leaves the value's bytes alone.
        ASSERT_TRUE(doc.SetAttribute(doc.GetCurrentPosition(), "c", c.value));
        ASSERT_TRUE(doc.SaveFile(out));
        EXPECT_EQ(ReadBytes(out),
                  d.text + "<R>\r\n<a b=\"" + c.value + "\" c=\"" + c.value + "\" />\r\n</R>\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Values, XmlBytes,
                         ::testing::Values(ByteCase{"Latin1", "M\xfcller \xe9\xff"},
                                           ByteCase{"Utf8",
                                                    "M\xc3\xbcller \xe2\x82\xac \xc4\x80 \xf0\x9f\x94\xa5"},
                                           ByteCase{"Mixed", "\xfc/\xc3\xbc/\x80"},
                                           ByteCase{"Invalid", "\xff\xc3(\xe2\x82 \xe0\x83\xa9 \xc0\xaf"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(XmlFiles, TheDeclarationIsReadAsItStandsNow) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<?xml version=\"1.0\" encoding=\"UTF8\"?><a/>"));
    EXPECT_EQ(doc.GetDeclaredEncoding(), "UTF8");
    ASSERT_TRUE(doc.SetText("<!-- no declaration --><?xml encoding=\"ISO-8859-1\"?><a/>"));
    EXPECT_EQ(doc.GetDeclaredEncoding(), "") << "a declaration must come first";
    CXmlDocument built;
    built.AddProcessingInstruction("xml");
    built.SetAttribute(built.GetCurrentPosition(), "encoding", "ISO-8859-1");
    EXPECT_EQ(built.GetDeclaredEncoding(), "ISO-8859-1");
}

TEST(XmlFiles, EmptyFileIsEmptyDocument) {
    const std::string path = TempPath("empty.xml");
    WriteBytes(path, "");
    CXmlDocument doc;
    EXPECT_FALSE(doc.LoadFile(path));
    EXPECT_EQ(doc.GetResult(), "0 bytes, Empty document");
}

TEST(XmlFiles, ParseErrorFollowsTheLength) {
    const std::string path = TempPath("bad.xml");
    WriteBytes(path, "<a><b></a>");
    CXmlDocument doc;
    EXPECT_FALSE(doc.LoadFile(path));
    EXPECT_EQ(doc.GetResult(), "10 bytes, End tag 'a' at offset 7 does not match start tag 'b' at offset 3");
}

TEST(XmlFiles, MissingFileLeavesDocumentUnchanged) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<a/>"));
    EXPECT_FALSE(doc.LoadFile(TempPath("no-such-file.xml")));
    EXPECT_EQ(doc.GetResult(), "No such file or directory");
    EXPECT_EQ(doc.GetText(), "<a/>");
    EXPECT_TRUE(doc.FindElement("a"));
    // A folder opens for reading on Linux but has no length to read.
    EXPECT_FALSE(doc.LoadFile(TempPath("")));
    EXPECT_EQ(doc.GetResult(), "Is a directory");
    EXPECT_EQ(doc.GetText(), "<a/>");
}

TEST(XmlFiles, SaveErrors) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetText("<a/>"));
    EXPECT_FALSE(doc.SaveFile(TempPath("no-such-dir") + "/x.xml"));
    EXPECT_EQ(doc.GetResult(), "No such file or directory");
    CXmlDocument empty;
    const std::string path = TempPath("empty-out.xml");
    EXPECT_TRUE(empty.SaveFile(path));
    EXPECT_EQ(empty.GetResult(), "0 bytes");
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(XmlFiles, EditedDocumentSavesItsText) {
    const std::string bytes =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<R>\r\n<a x=\"\xe9\" />\r\n</R>\r\n";
    const std::string path = TempPath("edit.xml");
    WriteBytes(path, bytes);
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path));
    ASSERT_TRUE(doc.FindElement("R") && doc.EnterElement() && doc.FindElement("a"));
    doc.SetAttribute(doc.GetCurrentPosition(), "y", "\xff");
    ASSERT_TRUE(doc.SaveFile(path));
    EXPECT_EQ(
        ReadBytes(path),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<R>\r\n<a x=\"\xe9\" y=\"\xff\" />\r\n</R>\r\n");
    EXPECT_EQ(doc.GetText(), ReadBytes(path));
}

} // namespace
