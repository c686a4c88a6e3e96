/*
 * Pins down, byte by byte, how the profile functions read, edit, list and delete entries in INI
 * files. Most tests are tables: Put writes a starting file into a fresh temporary folder, one call
 * under test runs on it, and either the returned value or the whole file read back by Slurp is
 * compared. Comparing whole files shows that an edit leaves the other lines alone, down to their
 * line ends. The last part feeds noise and very long lines to the same functions and checks that
 * reads return and that a write can still be read back.
 */
#include "platform/system/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

namespace {

// The result of the read is ignored, so a missing file and an empty one both come back as an empty
// string; tests that care ask FileExists.
std::string Slurp(const std::string& path) {
    std::string bytes;
    plat::ReadFile(path, bytes);
    return bytes;
}

// A failed ASSERT leaves only this function, not the test that called it. The void return type is
// what lets the macro be used here.
void Put(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes));
}

// ---- reading -------------------------------------------------------------------------------

struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique in its table and made of
    // letters and digits.
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

// The default "def" appears as no stored value in the table, so a key that was not found can be
// told from one with an empty value.
TEST_P(ProfileRead, FollowsTheWindowsRules) {
    TempFolder dir;
    const std::string path = dir.File("t.ini");
    Put(path, GetParam().file);
    EXPECT_EQ(plat::GetPrivateProfileString(GetParam().section, GetParam().key, "def", path),
              GetParam().expected);
}

// The first section of a name counts, and in it the first line of that key that has an '='. Names
// ignore ASCII case only: the bytes C9 and E9 do not match, though they are one letter in two
// cases in Latin-1. The value starts after the first '=', so "k=x=y" gives "x=y". One pair of
// matching quotes around a value is dropped, while a lone quote stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(ReadCase{"NamesWithoutCase", "[Sec]\r\nKey=val\r\n", "sEC", "KEY", "val"},
                      ReadCase{"BlanksTrimmed", "  [ Sec ]  \r\n \t Key  =   val  \r\n", "Sec", "Key", "val"},
                      ReadCase{"BlanksInCallerNames", "[Sec]\r\nKey=val\r\n", " Sec ", " Key\t", "val"},
                      ReadCase{"LfOnly", "[S]\nk=v\n", "S", "k", "v"},
                      ReadCase{"NoFinalLineEnd", "[S]\nk=v", "S", "k", "v"},
                      ReadCase{"StrayCrBeforeCrLf", "[S]\r\nk=v\r\r\n", "S", "k", "v"},
                      ReadCase{"FirstOfTwoSections", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "1"},
                      ReadCase{"FirstOfTwoKeys", "[S]\nk=1\nk=2\n", "S", "k", "1"},
                      ReadCase{"KeyOfOtherSection", "[A]\nk=1\n[B]\nj=2\n", "B", "k", "def"},
                      ReadCase{"KeyBeforeAnySection", "k=v\n[S]\n", "S", "k", "def"},
                      ReadCase{"CommentIsNoKey", "[S]\n;k=v\n", "S", ";k", "def"},
                      ReadCase{"LineWithoutEquals", "[S]\nk\n", "S", "k", "def"},
                      ReadCase{"LineWithoutEqualsPassedBy", "[S]\nk\nk=2\n", "S", "k", "2"},
                      ReadCase{"EmptyValueIsNotDefault", "[S]\nk=\n", "S", "k", ""},
                      ReadCase{"EqualsInValue", "[S]\nk=x=y\n", "S", "k", "x=y"},
                      ReadCase{"QuotesDropped", "[S]\nk=\"a b\"\n", "S", "k", "a b"},
                      ReadCase{"SingleQuotesDropped", "[S]\nk='a'\n", "S", "k", "a"},
                      ReadCase{"UnmatchedQuoteKept", "[S]\nk=\"ab\n", "S", "k", "\"ab"},
                      ReadCase{"BytesKept", "[S]\nk=\xE9\xFF\x01z\n", "S", "k", "\xE9\xFF\x01z"},
                      ReadCase{"HighBytesComparedExactly", "[\xC9]\nk=v\n", "\xE9", "k", "def"},
                      ReadCase{"MissingSection", "[S]\nk=v\n", "T", "k", "def"},
                      ReadCase{"HeaderWithoutBracketIsNoSection", "[S\nk=v\n", "S", "k", "def"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileReadFile, MissingFileGivesDefaultWithoutTrailingBlanks) {
    TempFolder dir;
    // Trailing blanks are cut from the caller's default too, so "def  " comes back as "def".
    EXPECT_EQ(plat::GetPrivateProfileString("S", "k", "def  ", dir.File("none.ini")), "def");
    // Reading must not create the file.
    EXPECT_FALSE(plat::FileExists(dir.File("none.ini")));
}

struct CutCase {
    std::size_t valueLength;
    // Buffer size as a C caller would give it, with one place kept for the terminating zero.
    std::size_t size;
    std::size_t expectedLength;
};

class ProfileBufferCut : public ::testing::TestWithParam<CutCase> {};

// A size of 10 leaves 9 characters of a 300-character value, and a size of 1 leaves none. A buffer
// larger than the value returns it whole.
TEST_P(ProfileBufferCut, LongValueCutToSizeMinusOne) {
    TempFolder dir;
    const std::string path = dir.File("t.ini");
    std::string value;
    // The running alphabet makes a piece taken from the wrong place visible, which a single
    // repeated letter would not.
    for (std::size_t i = 0; i < GetParam().valueLength; ++i)
        value += static_cast<char>('a' + i % 26);
    Put(path, "[S]\r\nk=" + value + "\r\n");
    // For 0 the argument is left out, so that the function's own default size is what gets tested.
    const std::string got = GetParam().size == 0
                                ? plat::GetPrivateProfileString("S", "k", "", path)
                                : plat::GetPrivateProfileString("S", "k", "", path, GetParam().size);
    EXPECT_EQ(got, value.substr(0, GetParam().expectedLength));
}

// size 0 in the table stands for the default buffer (260).
INSTANTIATE_TEST_SUITE_P(Cases, ProfileBufferCut,
                         ::testing::Values(CutCase{300, 0, 259}, CutCase{259, 0, 259}, CutCase{258, 0, 258},
                                           CutCase{300, 10, 9}, CutCase{300, 1, 0},
                                           CutCase{100000, 200000, 100000}));

TEST(ProfileBufferCut, DefaultIsCutToo) {
    TempFolder dir;
    const std::string def(300, 'd');
    // The default text passes through the same buffer limit as a stored value: 300 characters
    // become 259.
    EXPECT_EQ(plat::GetPrivateProfileString("S", "k", def, dir.File("none.ini")), def.substr(0, 259));
}

struct IntCase {
    std::string stored; // "<none>" for a missing key
    int expected;
};

class ProfileInt : public ::testing::TestWithParam<IntCase> {};

// The default 77 is returned only when there is nothing to convert, that is, for a missing key or
// an empty value. Text without leading digits, such as "abc", gives 0 instead, and "12abc" gives
// 12.
TEST_P(ProfileInt, DecimalPrefixOrDefault) {
    TempFolder dir;
    const std::string path = dir.File("t.ini");
    Put(path, GetParam().stored == "<none>" ? "[S]\r\n" : "[S]\r\nk=" + GetParam().stored + "\r\n");
    EXPECT_EQ(plat::GetPrivateProfileInt("S", "k", 77, path), GetParam().expected);
}

// Numbers beyond the range of int stop at INT_MAX or INT_MIN and do not wrap round.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileInt,
                         ::testing::Values(IntCase{"12", 12}, IntCase{" -7 ", -7}, IntCase{"+5", 5},
                                           IntCase{"12abc", 12}, IntCase{"abc", 0}, IntCase{"", 77},
                                           IntCase{"<none>", 77}, IntCase{"99999999999", INT_MAX},
                                           IntCase{"-99999999999", INT_MIN}));

// ---- writing -------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    std::string before; // "<none>" for a missing file
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, EditsInPlace) {
    TempFolder dir;
    const std::string path = dir.File("t.ini");
    if (GetParam().before != "<none>")
        Put(path, GetParam().before);
    ASSERT_TRUE(plat::WritePrivateProfileString(GetParam().section, GetParam().key, GetParam().value, path));
    EXPECT_EQ(Slurp(path), GetParam().after);
}

// A new key goes after the last non-blank line of its section, so blank lines before the next
// header stay where they are. Lines that are written end in CR LF, while untouched lines keep
// their own ends. A last line without an end is given one first, or the new text would run on from
// it. On replacing, "  Key = old " set through the name KEY becomes "Key=new": the spelling of the
// file is kept, the blanks are not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    ::testing::Values(
        WriteCase{"NewFile", "<none>", "S", "k", "v", "[S]\r\nk=v\r\n"},
        WriteCase{"NewKeyAtEndOfItsSection", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A", "z", "3",
                  "[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=2\r\n"},
        WriteCase{"NewKeyBeforeBlankLines", "[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "z", "3",
                  "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\n"},
        WriteCase{"NewKeyInEmptySection", "[A]\r\n[B]\r\n", "a", "z", "3", "[A]\r\nz=3\r\n[B]\r\n"},
        WriteCase{"NewSectionAtEnd", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        WriteCase{"NoFinalLineEnd", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\r\ny=2\r\n"},
        WriteCase{"NoFinalLineEndNewSection", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\r\n[B]\r\ny=2\r\n"},
        WriteCase{"ReplaceKeepsOtherLinesAndSpelling", "[A]\n  Key = old \n; note\n", "a", "KEY", "new",
                  "[A]\nKey=new\r\n; note\n"},
        WriteCase{"NamesTrimmed", "<none>", " S ", "\tk ", "v", "[S]\r\nk=v\r\n"},
        WriteCase{"ValueBytesKept", "<none>", "S", "k", "\xE9\xFF x", "[S]\r\nk=\xE9\xFF x\r\n"},
        WriteCase{"FirstOfTwoSections", "[S]\r\n[S]\r\n", "S", "k", "v", "[S]\r\nk=v\r\n[S]\r\n"},
        WriteCase{"LineWithoutEqualsIsNoKey", "[S]\r\nk\r\n", "S", "k", "v", "[S]\r\nk\r\nk=v\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
};

class ProfileWriteRefused : public ::testing::TestWithParam<RefusedCase> {};

// Such writes would plant other keys or sections in the file, or could never be read back.
TEST_P(ProfileWriteRefused, FileUntouched) {
    TempFolder dir;
    const std::string path = dir.File("t.ini");
    // First without a file: a refused write must not even create an empty one. The same call is
    // then repeated on a file that already holds the section.
    EXPECT_FALSE(plat::WritePrivateProfileString(GetParam().section, GetParam().key, GetParam().value, path));
    EXPECT_FALSE(plat::FileExists(path));
    Put(path, "[S]\r\nk=1\r\n");
    EXPECT_FALSE(plat::WritePrivateProfileString(GetParam().section, GetParam().key, GetParam().value, path));
    EXPECT_EQ(Slurp(path), "[S]\r\nk=1\r\n");
}

// Written as it stands, "a\nPW=x" would add a line PW=x of its own, and the section "S]\r\n[T"
// would open a second one. The key "a=b" would read back as key a with the value "b=1". ";k" would
// read as a comment and "[k]" as a header, and a key of blanks is empty once trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteRefused,
                         ::testing::Values(RefusedCase{"LfInValue", "S", "k", "a\nPW=x"},
                                           RefusedCase{"CrInValue", "S", "k", "a\rb"},
                                           RefusedCase{"LineEndInKey", "S", "k\r\nx", "1"},
                                           RefusedCase{"LineEndInSection", "S]\r\n[T", "k", "1"},
                                           RefusedCase{"BracketInSection", "a]b", "k", "1"},
                                           RefusedCase{"EqualsInKey", "S", "a=b", "1"},
                                           RefusedCase{"EmptyKey", "S", "  ", "1"},
                                           RefusedCase{"CommentKey", "S", ";k", "1"},
                                           RefusedCase{"SectionKey", "S", "[k]", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWriteFile, MissingFolderFails) {
    TempFolder dir;
    // The write makes the file but not the folders above it.
    EXPECT_FALSE(plat::WritePrivateProfileString("S", "k", "v", dir.File("no/such/t.ini")));
}

TEST(ProfileWriteFile, RoundTripThroughManyWrites) {
    TempFolder dir;
    const std::string path = dir.File("t.ini");
    // Each of the 25 values is different, for example 34 for S3 and K4, so an entry that lands in
    // the wrong section or under the wrong key is noticed.
    for (int s = 0; s < 5; ++s)
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(plat::WritePrivateProfileString("S" + std::to_string(s), "K" + std::to_string(k),
                                                        std::to_string(s * 10 + k), path));
    for (int s = 0; s < 5; ++s)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(plat::GetPrivateProfileInt("s" + std::to_string(s), "k" + std::to_string(k), -1, path),
                      s * 10 + k);
    // Sections and keys are listed in the order in which they were first written, in the spelling
    // used then, although the reads above asked in lower case.
    EXPECT_EQ(plat::GetPrivateProfileSectionNames(path),
              (std::vector<std::string>{"S0", "S1", "S2", "S3", "S4"}));
    EXPECT_EQ(plat::GetPrivateProfileKeys("S2", path),
              (std::vector<std::string>{"K0", "K1", "K2", "K3", "K4"}));
}

// Several keys in one rewrite give the file that one write a key gives.
TEST(ProfileWriteFile, SeveralKeysInOneWriteAsOneByOne) {
    TempFolder dir;
    const std::string one = dir.File("one.ini"), many = dir.File("many.ini");
    // Mixed line ends, a key to be replaced, one to be left alone and a section after it: the two
    // ways of writing have to treat all of these alike.
    const std::string start = "[A]\r\nx=1\n[S]\nk2=old\nextra=kept\r\n[B]\r\ny=2\r\n";
    Put(one, start);
    Put(many, start);
    // K2 replaces k2 in its place, k1 and k3 are new, and the name with a line feed can be written
    // by neither way. An empty value still makes an entry.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"k1", "a"}, {"K2", "b"}, {"bad\nkey", "c"}, {"k3", ""}};
    // The results are not checked, because the bad key makes its call return false by design.
    for (const auto& [key, value] : entries)
        plat::WritePrivateProfileString("S", key, value, one);
    // The bad entry is skipped and does not fail the call; the others are still written.
    EXPECT_TRUE(plat::WritePrivateProfileStrings("S", entries, many));
    EXPECT_EQ(Slurp(many), Slurp(one));
    // The keys already there keep their places and the new ones follow in the order given.
    EXPECT_EQ(plat::GetPrivateProfileKeys("S", many), (std::vector<std::string>{"k2", "extra", "k1", "k3"}));
    // Neither the file nor the section exists yet; one call makes both.
    EXPECT_TRUE(plat::WritePrivateProfileStrings("New", {{"a", "1"}}, dir.File("fresh.ini")));
    EXPECT_EQ(Slurp(dir.File("fresh.ini")), "[New]\r\na=1\r\n");
    EXPECT_FALSE(plat::WritePrivateProfileStrings("S", entries, dir.File("no/such/t.ini")));
}

// ---- lists and deletion --------------------------------------------------------------------

const std::string ListFile = "; head\r\n"
                             "[First]\r\n"
                             "a=1\r\n"
                             "; note\r\n"
                             "\r\n"
                             " b = x=y \r\n"
                             "c\r\n"
                             "[ Second ]\n"
                             "d=4\n"
                             "[Third]\r\n";

TEST(ProfileLists, NamesKeysAndLinesInFileOrder) {
    TempFolder dir;
    const std::string path = dir.File("t.ini");
    Put(path, ListFile);
    EXPECT_EQ(plat::GetPrivateProfileSectionNames(path),
              (std::vector<std::string>{"First", "Second", "Third"}));
    // Keys are the entries with '='; the section listing also gives a line without one.
    EXPECT_EQ(plat::GetPrivateProfileKeys("first", path), (std::vector<std::string>{"a", "b"}));
    // Comments and blank lines are left out, and the entry is given without the blanks around its
    // name and value, so " b = x=y " is listed as "b=x=y".
    EXPECT_EQ(plat::GetPrivateProfileSection("FIRST", path), (std::vector<std::string>{"a=1", "b=x=y", "c"}));
    EXPECT_EQ(plat::GetPrivateProfileSection("Second", path), (std::vector<std::string>{"d=4"}));
    // A section without entries and one that does not exist give the same empty list; only the
    // section names tell them apart.
    EXPECT_TRUE(plat::GetPrivateProfileSection("Third", path).empty());
    EXPECT_TRUE(plat::GetPrivateProfileSection("Fourth", path).empty());
    EXPECT_TRUE(plat::GetPrivateProfileSectionNames(dir.File("none.ini")).empty());
}

struct DeleteCase {
    const char* name;
    std::string section;
    std::string key; // empty: delete the section
    std::string after;
};

class ProfileDelete : public ::testing::TestWithParam<DeleteCase> {};

// Deleting something that is not there counts as success and leaves the file as it was, to the
// byte.
TEST_P(ProfileDelete, RemovesOnlyItsLines) {
    TempFolder dir;
    const std::string path = dir.File("t.ini");
    Put(path, ListFile);
    if (GetParam().key.empty())
        EXPECT_TRUE(plat::DeletePrivateProfileSection(GetParam().section, path));
    else
        EXPECT_TRUE(plat::DeletePrivateProfileKey(GetParam().section, GetParam().key, path));
    EXPECT_EQ(Slurp(path), GetParam().after);
}

// The key B is found in the line " b = x=y ", and only that line goes. Deleting a section takes
// its header and everything up to the next header, comments and blank lines included. The comment
// ahead of the first header belongs to no section and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileDelete,
    ::testing::Values(
        DeleteCase{"Key", "First", "B",
                   "; head\r\n[First]\r\na=1\r\n; note\r\n\r\nc\r\n[ Second ]\nd=4\n[Third]\r\n"},
        DeleteCase{"MissingKey", "First", "zz", ListFile},
        DeleteCase{"KeyOfMissingSection", "None", "a", ListFile},
        DeleteCase{"Section", "first", "", "; head\r\n[ Second ]\nd=4\n[Third]\r\n"},
        DeleteCase{"LastSection", "Third", "",
                   "; head\r\n[First]\r\na=1\r\n; note\r\n\r\n b = x=y \r\nc\r\n[ Second ]\nd=4\n"},
        DeleteCase{"MissingSection", "None", "", ListFile}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileDeleteFile, MissingFileIsNotCreated) {
    TempFolder dir;
    // Nothing to delete is success here as well, and no empty file is left behind.
    EXPECT_TRUE(plat::DeletePrivateProfileSection("S", dir.File("none.ini")));
    EXPECT_TRUE(plat::DeletePrivateProfileKey("S", "k", dir.File("none.ini")));
    EXPECT_FALSE(plat::FileExists(dir.File("none.ini")));
}

// ---- broken input --------------------------------------------------------------------------

// Each call reads the whole file, so only the first few sections and keys are visited.
void ExerciseAll(const std::string& path) {
    std::vector<std::string> sections = plat::GetPrivateProfileSectionNames(path);
    // The minimum matters: a plain resize to 4 would pad a shorter list with empty names.
    sections.resize(std::min<std::size_t>(sections.size(), 4));
    for (const std::string& s : sections) {
        std::vector<std::string> keys = plat::GetPrivateProfileKeys(s, path);
        keys.resize(std::min<std::size_t>(keys.size(), 4));
        for (const std::string& k : keys) {
            const std::string v = plat::GetPrivateProfileString(s, k, "", path);
            // The default buffer of 260 holds at most 259 characters, however long the line is.
            EXPECT_LE(v.size(), 259u);
            // The number is not checked, since noise has no expected value; the call only has to
            // return.
            plat::GetPrivateProfileInt(s, k, 0, path);
        }
        plat::GetPrivateProfileSection(s, path);
    }
}

struct GarbageCase {
    const char* name;
    std::string bytes;
};

// The fixed seed gives the same bytes on each run, and the sequence of std::mt19937 is laid down
// by the standard, so a failure can be repeated.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(gen() & 0xFF);
    return out;
}

// Draws only from characters that mean something to the parser, so headers, keys and line ends
// turn up far more often than in purely random bytes.
std::string RandomIniLike(std::size_t n, unsigned seed) {
    // The list has a zero byte inside it, so its length must come from sizeof: less the closing
    // zero that is 12 characters, where strlen would stop at 10.
    static const char pieces[] = "[]=;\r\n \tab\0\xFF";
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = pieces[gen() % (sizeof pieces - 1)];
    return out;
}

class ProfileGarbage : public ::testing::TestWithParam<GarbageCase> {};

// Whatever the file holds, reads do not crash, a write lands and reads back, and the bytes
// of the file before it stay in front of the new section.
TEST_P(ProfileGarbage, ReadsAndWritesStaySound) {
    TempFolder dir;
    const std::string path = dir.File("t.ini");
    Put(path, GetParam().bytes);
    ExerciseAll(path);
    // The section name is new to the file, so the write has to append and may not edit a line
    // within the noise.
    ASSERT_TRUE(plat::WritePrivateProfileString("Fresh Section", "Key", "value", path));
    EXPECT_EQ(plat::GetPrivateProfileString("fresh section", "KEY", "", path), "value");
    const std::string after = Slurp(path);
    // Only the front is compared with the old bytes. What stands between them and the new section
    // is left open, because a last line without an end needs one added there.
    ASSERT_GE(after.size(), GetParam().bytes.size());
    EXPECT_EQ(after.compare(0, GetParam().bytes.size(), GetParam().bytes), 0);
    const std::string tail = "[Fresh Section]\r\nKey=value\r\n";
    // Guards the subtraction below, which is unsigned and would wrap to a huge position if the
    // file were shorter than the tail.
    ASSERT_GE(after.size(), tail.size());
    EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
}

// The text with zero bytes is given its length of 13, as the string would otherwise end at the
// first zero. The long inputs put 100000 characters on one line, far beyond the default buffer.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileGarbage,
                         ::testing::Values(GarbageCase{"RandomBytes", RandomBytes(200000, 1)},
                                           GarbageCase{"IniLikeNoise", RandomIniLike(50000, 2)},
                                           GarbageCase{"NoLineEnds", "[S]k=v" + std::string(100000, 'x')},
                                           GarbageCase{"CrOnlyLineEnds", "[S]\rk=v\r[T]\rj=w\r"},
                                           GarbageCase{"NulBytes", std::string("[S]\0\r\nk\0=v\0\r\n", 13)},
                                           GarbageCase{"OnlyBrackets", std::string(100000, '[')},
                                           GarbageCase{"LongKeyLine",
                                                       "[S]\r\n" + std::string(100000, 'k') + "=1\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileGarbageRules, LongLinesFollowTheRules) {
    TempFolder dir;
    const std::string path = dir.File("t.ini");
    const std::string longValue(100000, 'v');
    Put(path, "[S]k=1" + std::string(100000, 'x') + "\n[T]\r\nk=" + longValue + "\r\n");
    // Text after a header's ']' is no key.
    EXPECT_EQ(plat::GetPrivateProfileSectionNames(path), (std::vector<std::string>{"S", "T"}));
    // The text after the bracket does not hide the header either: S is listed as a section, but
    // without keys.
    EXPECT_TRUE(plat::GetPrivateProfileKeys("S", path).empty());
    // The same value read three ways: cut to 259 by the default buffer, whole with a buffer one
    // larger than the value, and whole in the section listing, which takes no buffer size.
    EXPECT_EQ(plat::GetPrivateProfileString("T", "k", "", path), longValue.substr(0, 259));
    EXPECT_EQ(plat::GetPrivateProfileString("T", "k", "", path, longValue.size() + 1), longValue);
    EXPECT_EQ(plat::GetPrivateProfileSection("T", path), (std::vector<std::string>{"k=" + longValue}));
}

} // namespace
