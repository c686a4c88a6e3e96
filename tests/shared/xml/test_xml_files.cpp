// Loading and saving: bytes kept exactly, UTF-8 only when declared (or undeclared), error texts.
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

struct EncodingCase {
    const char* label;
    std::string declaration;
    std::string fileValue;  // bytes in the file
    std::string textValue;  // bytes in memory
    std::string savedValue; // bytes written back
};
std::ostream& operator<<(std::ostream& os, const EncodingCase& c) {
    return os << c.label;
}
class XmlEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(XmlEncoding, ConvertsOnlyWhenAsked) {
    const EncodingCase& c = GetParam();
    const std::string path = TempPath("enc.xml");
    WriteBytes(path, c.declaration + "<a b=\"" + c.fileValue + "\"/>");
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path)) << doc.GetResult();
    ASSERT_TRUE(doc.FindElement("a"));
    EXPECT_EQ(doc.GetAttribute("b"), c.textValue);
    ASSERT_TRUE(doc.SaveFile(path));
    EXPECT_EQ(ReadBytes(path), c.declaration + "<a b=\"" + c.savedValue + "\"/>");
}

const EncodingCase kEncodingCases[] = {
    {"utf-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xc3\xa9\xc3\xbf", "\xe9\xff",
     "\xc3\xa9\xc3\xbf"},
    {"lower case utf-8", "<?xml version=\"1.0\" encoding='utf-8'?>", "\xc3\xa9", "\xe9", "\xc3\xa9"},
    {"no declaration", "", "\xc3\xa9", "\xe9", "\xc3\xa9"},
    {"declaration without encoding", "<?xml version=\"1.0\"?>", "\xc3\xa9", "\xe9", "\xc3\xa9"},
    {"UTF8 without hyphen is not converted", "<?xml encoding=\"UTF8\"?>", "\xc3\xa9", "\xc3\xa9", "\xc3\xa9"},
    {"latin-1 kept", "<?xml encoding=\"ISO-8859-1\"?>", "\xc3\xa9", "\xc3\xa9", "\xc3\xa9"},
    {"beyond latin-1 becomes question mark", "", "\xc4\x80\xe2\x82\xac", "??", "??"},
    {"invalid sequences", "", "\xff\xc3(\xe2\x82", "?\x3f(?", "?\x3f(?"},
    {"three byte latin-1", "", "\xe0\x83\xa9", "\xe9", "\xc3\xa9"},
};
INSTANTIATE_TEST_SUITE_P(Cases, XmlEncoding, ::testing::ValuesIn(kEncodingCases));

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
    EXPECT_EQ(doc.FileBytes(), ReadBytes(path));
}

} // namespace
