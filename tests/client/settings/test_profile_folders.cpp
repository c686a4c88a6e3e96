/*
 * Checks where the profile folders lie below the program folder, how they are created, and that
 * building a TextPair resets one entry of a global array. The program folder is process-wide state
 * set through plat::SetExeFolderForTest, so tests that set it clear it again when they end.
 * Failures of CreateProfileFolders are seen through ScriptedPrompts, which records the message
 * boxes.
 */
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "client/settings/TextPair.h"
#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ProfilePath, ModeAndPageFolders) {
    plat::SetExeFolderForTest("/opt/corvane");
    struct Case {
        int runMode, page;
        std::string expected;
    };
    // Run mode 0 selects Server_Mode, while 1 and 7 both select Direct_Mode. Pages 0 to 2 add a
    // page folder; a page outside that range, such as 3 or -1, gives the mode folder alone.
    const Case cases[] = {
        {1, 2, "/opt/corvane/Direct_Mode/ProfilePage_Three"},
        {1, 0, "/opt/corvane/Direct_Mode/ProfilePage_One"},
        {7, 1, "/opt/corvane/Direct_Mode/ProfilePage_Two"},
        {0, 0, "/opt/corvane/Server_Mode/ProfilePage_One"},
        {0, 3, "/opt/corvane/Server_Mode"},
        {1, 5, "/opt/corvane/Direct_Mode"},
        {1, -1, "/opt/corvane/Direct_Mode"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfilePath(c.runMode, c.page), c.expected) << c.runMode << "," << c.page;
    plat::SetExeFolderForTest(std::string());
}

class ProfileFolders : public ::testing::Test {
protected:
    void SetUp() override { plat::SetExeFolderForTest(m_dir.Path()); }
    void TearDown() override { plat::SetExeFolderForTest(std::string()); }
    // An empty argument stands for the Direct_Mode folder itself.
    std::string Direct(const std::string& sub = std::string()) const {
        return sub.empty() ? m_dir.File("Direct_Mode") : m_dir.File("Direct_Mode/" + sub);
    }

    TempFolder m_dir;
    plat::ScriptedPrompts m_prompts;
};

TEST_F(ProfileFolders, FirstStartCreatesTheTreeSecondCreatesNothing) {
    CreateProfileFolders();
    for (const char* sub : {"ProfilePage_One", "ProfilePage_Two", "ProfilePage_Three"})
        EXPECT_TRUE(plat::DirectoryExists(Direct(sub))) << sub;
    EXPECT_FALSE(plat::DirectoryExists(m_dir.File("Server_Mode")));
    // A file planted between the two calls shows that the second one does not rebuild the folders;
    // the empty prompt list shows that a folder already there is not taken for a failure.
    ASSERT_TRUE(plat::WriteFileAtomic(Direct("ProfilePage_One/Chart1.ini"), "[Device]\r\n"));
    CreateProfileFolders();
    EXPECT_TRUE(plat::FileExists(Direct("ProfilePage_One/Chart1.ini")));
    EXPECT_TRUE(m_prompts.Texts().empty());
}

TEST_F(ProfileFolders, OnlyTheMissingFolderIsCreated) {
    ASSERT_TRUE(plat::CreateDirectory(Direct()));
    ASSERT_TRUE(plat::CreateDirectory(Direct("ProfilePage_One")));
    ASSERT_TRUE(plat::CreateDirectory(Direct("ProfilePage_Three")));
    // The gap is in the middle: pages One and Three exist, and what Three holds must survive while
    // Two is added.
    ASSERT_TRUE(plat::WriteFileAtomic(Direct("ProfilePage_Three/keep.ini"), "x"));
    CreateProfileFolders();
    EXPECT_TRUE(plat::DirectoryExists(Direct("ProfilePage_Two")));
    EXPECT_TRUE(plat::FileExists(Direct("ProfilePage_Three/keep.ini")));
    EXPECT_TRUE(m_prompts.Texts().empty());
}

// A program folder below a regular file cannot be written, not even by root.
TEST_F(ProfileFolders, UnwritableProgramFolderReportedOnce) {
    ASSERT_TRUE(plat::WriteFileAtomic(m_dir.File("file"), "x"));
    plat::SetExeFolderForTest(m_dir.File("file/prog"));
    CreateProfileFolders();
    const auto boxes = m_prompts.Boxes();
    // None of the four folders can be made here, yet the user sees a single box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Create Directory fail!");
    EXPECT_EQ(boxes[0].caption, "Corvane");
    EXPECT_EQ(boxes[0].style, plat::MB_OK);
}

TEST_F(ProfileFolders, FailedSubfolderStopsTheRest) {
    ASSERT_TRUE(plat::CreateDirectory(Direct()));
    // A regular file with the folder's name makes the first page folder fail. Two and Three could
    // be created, so their absence proves that the work stopped.
    ASSERT_TRUE(plat::WriteFileAtomic(Direct("ProfilePage_One"), "a file in the way"));
    CreateProfileFolders();
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"Create Directory fail!"}));
    EXPECT_FALSE(plat::DirectoryExists(Direct("ProfilePage_Two")));
    EXPECT_FALSE(plat::DirectoryExists(Direct("ProfilePage_Three")));
}

TEST(TextPair, ConstructionResetsTheChartGroupingOnly) {
    ProfileDisplayModes.fill(3);
    // The value 1 differs from the expected 0 and from the 3 around it, so both a missing reset
    // and a reset of the whole array would show.
    ProfileDisplayModes[ChartGroupingEntry] = 1;
    const TextPair pair;
    EXPECT_EQ(ProfileDisplayModes[ChartGroupingEntry], 0);
    EXPECT_EQ(ProfileDisplayModes[PageProfileEntry], 3);
    for (int p = 0; p < LiveProfileCount; ++p)
        EXPECT_EQ(ProfileDisplayModes[p], 3);
    EXPECT_TRUE(pair.First.empty());
    EXPECT_TRUE(pair.Second.empty());
    // The array is global and would carry the threes into later tests.
    ProfileDisplayModes.fill(0);
}

} // namespace
