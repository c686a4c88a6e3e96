/*
 * Tests CIniFile against real files, from single values up to whole sections and deletion. Each
 * test makes its own TempFolder, so nothing on disk is shared between tests. The object is pointed
 * at a path with SetPath; then either it writes and the raw bytes are checked through Slurp, or
 * plat::WriteFileAtomic plants the bytes and the getters are checked. Several tests call SetPath
 * before the file exists, which works because the path is kept even when the call returns false.
 */
#include "client/settings/CIniFile.h"
#include "platform/system/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The result of the read is dropped, so a file that cannot be read is not told apart from an empty
// one here.
std::string Slurp(const std::string& path) {
    std::string bytes;
    plat::ReadFile(path, bytes);
    return bytes;
}

TEST(CIniFileSetPath, MissingFileThenCreatedByWrite) {
    TempFolder dir;
    CIniFile ini;
    // False reports that no file is there yet, but the path is stored all the same. The
    // WriteString below depends on that to create the file.
    EXPECT_FALSE(ini.SetPath(dir.File("a.ini")));
    EXPECT_EQ(ini.GetPath(), dir.File("a.ini"));
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(Slurp(dir.File("a.ini")), "[S]\r\nk=v\r\n");
    EXPECT_TRUE(ini.SetPath(dir.File("a.ini")));
}

// A folder as target must neither be accepted nor damaged: the value written is not found again
// and the folder still stands.
TEST(CIniFileSetPath, FolderIsRefusedAndWritesFailQuietly) {
    TempFolder dir;
    CIniFile ini;
    EXPECT_FALSE(ini.SetPath(dir.Path()));
    EXPECT_EQ(ini.GetPath(), dir.Path());
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(ini.GetString("S", "k"), "");
    EXPECT_TRUE(plat::DirectoryExists(dir.Path()));
}

TEST(CIniFileGetString, ValueCutAt259AndMissingGivesEmpty) {
    TempFolder dir;
    CIniFile ini;
    ini.SetPath(dir.File("a.ini"));
    const std::string value(300, 'x');
    ini.WriteString("S", "long", value);
    // 300 characters go in and 259 come back, so the last 41 are lost without any sign to the
    // caller.
    EXPECT_EQ(ini.GetString("S", "long"), value.substr(0, 259));
    EXPECT_EQ(ini.GetString("S", "none"), "");
    EXPECT_EQ(ini.GetString("T", "long"), "");
}

// Both objects take the same path before the file exists. Each then has to see the value the other
// wrote last, which a copy held in memory would hide.
TEST(CIniFileGetString, NoCacheBetweenObjects) {
    TempFolder dir;
    CIniFile a;
    CIniFile b;
    a.SetPath(dir.File("a.ini"));
    b.SetPath(dir.File("a.ini"));
    a.WriteString("S", "k", "1");
    EXPECT_EQ(b.GetString("S", "k"), "1");
    b.WriteString("S", "k", "2");
    EXPECT_EQ(a.GetString("S", "k"), "2");
}

struct SectionCase {
    const char* name;
    std::string file; // "<none>": no file
    // keys[i] belongs to values[i]. A line without an equals sign has an empty key and its whole
    // text as the value, as "c" in ThreeEntries.
    std::vector<std::string> keys;
    std::vector<std::string> values;
};

class CIniFileGetSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(CIniFileGetSection, SplitsEntriesAtTheFirstEquals) {
    TempFolder dir;
    const std::string path = dir.File("a.ini");
    // The marker keeps "no file at all" apart from a file with no content.
    if (GetParam().file != "<none>") {
        ASSERT_TRUE(plat::WriteFileAtomic(path, GetParam().file));
    }
    CIniFile ini;
    ini.SetPath(path);
    // Old contents of uneven length, one key and two values, show that GetSection replaces both
    // lists instead of appending to them.
    std::vector<std::string> keys{"stale"};
    std::vector<std::string> values{"stale", "stale"};
    EXPECT_EQ(ini.GetSection("S", keys, values), static_cast<int>(GetParam().keys.size()));
    EXPECT_EQ(keys, GetParam().keys);
    EXPECT_EQ(values, GetParam().values);
}

// An empty or missing section gives one empty entry: callers are written against it.
INSTANTIATE_TEST_SUITE_P(Cases, CIniFileGetSection,
                         ::testing::Values(SectionCase{"ThreeEntries",
                                                       "[S]\r\na=1\r\nb=x=y\r\nc\r\n[T]\r\nd=4\r\n",
                                                       {"a", "b", ""},
                                                       {"1", "x=y", "c"}},
                                           SectionCase{"EmptySection", "[S]\r\n[T]\r\nd=4\r\n", {""}, {""}},
                                           SectionCase{"MissingSection", "[T]\r\nd=4\r\n", {""}, {""}},
                                           SectionCase{"MissingFile", "<none>", {""}, {""}},
                                           SectionCase{"EmptyValue", "[S]\r\na=\r\n", {"a"}, {""}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CIniFileGetSection, ListCutAtTheBufferSize) {
    TempFolder dir;
    CIniFile ini;
    ini.SetPath(dir.File("a.ini"));
    std::string file = "[S]\r\n";
    // Keys run from k100 to k199. An entry is 5 characters of "k100=" plus 996 of value, and the
    // closing NUL makes 1002.
    for (int i = 0; i < 100; ++i)
        file +=
            "k" + std::to_string(100 + i) + "=" + std::string(996, 'v') + "\r\n"; // 1002 bytes with its NUL
    ASSERT_TRUE(plat::WriteFileAtomic(dir.File("a.ini"), file));
    std::vector<std::string> keys;
    std::vector<std::string> values;
    // 65 whole entries fit in 65,535 bytes; the 66th is cut.
    ASSERT_EQ(ini.GetSection("S", keys, values), 66);
    // Index 64 is the 65th entry, the last one that fits whole.
    EXPECT_EQ(keys[64], "k164");
    EXPECT_EQ(values[64], std::string(996, 'v'));
    EXPECT_EQ(keys[65], "k165");
    // The text may use 65,533 bytes, two fewer than the buffer. 65 entries take 65,130, which
    // leaves 403; "k165=" takes 5 of them, so 398 characters of the value remain.
    EXPECT_EQ(values[65].size(), 65533u - 65 * 1002 - 5);
}

TEST(CIniFileGetSectionNames, NamesInFileOrder) {
    TempFolder dir;
    CIniFile ini;
    ini.SetPath(dir.File("a.ini"));
    // The file is written after SetPath and still found. Blanks inside the brackets are trimmed,
    // so "[ Two ]" is listed as "Two", while the case of the names is kept.
    ASSERT_TRUE(plat::WriteFileAtomic(dir.File("a.ini"), "[One]\r\na=1\r\n[ Two ]\r\n[three]\r\nb=2\r\n"));
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(ini.GetSectionNames(names), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Two", "three"}));
}

// Unlike GetSection, a result of 0 leaves the caller's old names in the list, so callers have to
// look at the count before they use it.
TEST(CIniFileGetSectionNames, NoSectionsLeavesTheListAlone) {
    TempFolder dir;
    CIniFile ini;
    std::vector<std::string> names{"kept", "too"};
    ini.SetPath(dir.File("none.ini"));
    EXPECT_EQ(ini.GetSectionNames(names), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(dir.File("keys.ini"), "a=1\r\n; no sections\r\n"));
    ini.SetPath(dir.File("keys.ini"));
    EXPECT_EQ(ini.GetSectionNames(names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "too"}));
}

// All sections from one read: each header with the lines under it, split as GetSection splits
// them; keys before the first header belong to none; a repeated name is listed again.
TEST(CIniFileGetSections, EveryHeaderWithItsOwnLines) {
    TempFolder dir;
    CIniFile ini;
    ini.SetPath(dir.File("a.ini"));
    ASSERT_TRUE(plat::WriteFileAtomic(
        dir.File("a.ini"), "loose=0\r\n[One]\r\na=1\r\nbare\r\n; note\r\n[ Two ]\r\n[one]\r\nb= 2=3\n"));
    // "loose" is dropped, the comment line is skipped, and "b= 2=3" splits at its first equals
    // sign into "b" and "2=3" without the leading blank. The last line ends in a bare line feed
    // and still counts.
    const std::vector<CIniFile::Section> sections = ini.GetSections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].name, "One");
    EXPECT_EQ(sections[0].keys, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(sections[0].values, (std::vector<std::string>{"1", "bare"}));
    EXPECT_EQ(sections[1].name, "Two");
    // An empty section has no entries here, whereas GetSection reports one empty entry for it.
    EXPECT_TRUE(sections[1].values.empty());
    EXPECT_EQ(sections[2].name, "one");
    EXPECT_EQ(sections[2].keys, (std::vector<std::string>{"b"}));
    EXPECT_EQ(sections[2].values, (std::vector<std::string>{"2=3"}));
    // The same lines as the section-by-section read of a name's first section.
    std::vector<std::string> keys, values;
    // Lookup by name ignores case, so "One" and "one" both match; the first in the file is the one
    // read.
    ini.GetSection("One", keys, values);
    EXPECT_EQ(values, sections[0].values);
}

// A header alone is not enough, and neither is a line without an equals sign, since that has no
// key. The name is matched without regard to case.
TEST(CIniFileSectionExists, OnlyWithAKey) {
    TempFolder dir;
    CIniFile ini;
    ini.SetPath(dir.File("a.ini"));
    ASSERT_TRUE(plat::WriteFileAtomic(dir.File("a.ini"), "[Full]\r\na=1\r\n[Empty]\r\n[Bare]\r\nc\r\n"));
    EXPECT_TRUE(ini.SectionExists("full"));
    EXPECT_FALSE(ini.SectionExists("Empty"));
    EXPECT_FALSE(ini.SectionExists("Bare"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
}

TEST(CIniFileDelete, SectionAndAllSections) {
    TempFolder dir;
    CIniFile ini;
    ini.SetPath(dir.File("a.ini"));
    ini.WriteString("A", "k", "1");
    ini.WriteString("B", "k", "2");
    ini.WriteString("C", "k", "3");
    // The lower-case name removes [B] with its lines; the bytes of the sections on both sides stay
    // as they were.
    ini.DeleteSection("b");
    EXPECT_EQ(Slurp(dir.File("a.ini")), "[A]\r\nk=1\r\n[C]\r\nk=3\r\n");
    ini.WriteString("B", "k", "2");
    ini.DeleteAllSections();
    // Checked apart from the contents, because the empty text from Slurp would not prove that the
    // file is still there.
    EXPECT_TRUE(plat::FileExists(dir.File("a.ini")));
    EXPECT_EQ(Slurp(dir.File("a.ini")), "");
}

} // namespace
