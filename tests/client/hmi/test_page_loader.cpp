// The page loader on stored pages, whole and damaged: the order of classes and sections, short
// and empty sections, history-list indexes outside the store or taken twice, repeated ids, and
// the loading flag.
#include "HmiTestSupport.h"

#include "client/hmi/ElementFiles.h"
#include "client/hmi/ElementKinds.h"

#include <set>

using namespace hmitest;

namespace {

std::string LampSection(const std::string& id, int x, int listIndex, const std::string& channel = "D01") {
    return "[" + id + "]\r\nDevice_ID=000001\r\nDigital_Channel=" + channel +
           "\r\nStart_X=" + std::to_string(x) + "\r\nStart_Y=40\r\nEnd_X=" + std::to_string(x + 35) +
           "\r\nEnd_Y=75\r\nBright_Color=000255000\r\nDark_Color=000064000\r\nALARM_TYPE=1\r\nENABLE_ALARM="
           "5\r\n"
           "LIST_INDEX=" +
           std::to_string(listIndex) + "\r\n";
}

std::string TextSection(const std::string& id, int listIndex) {
    return "[" + id +
           "]\r\nDevice_ID=000001\r\nPulse_Channel=P01\r\nStart_X=300\r\nStart_Y=60\r\nEnd_X=405\r\nEnd_Y="
           "110\r\n"
           "Centre_Color=000205000\r\nBorder_Color=207207207\r\nPen_Color=000000000\r\nLIST_INDEX=" +
           std::to_string(listIndex) + "\r\n";
}

class PageLoader : public HmiFixture {
protected:
    void SetUp() override {
        HmiFixture::SetUp();
        ASSERT_TRUE(plat::CreateDirectory(plat::JoinPath(m_folder, "Direct_Mode")));
        ASSERT_TRUE(plat::CreateDirectory(plat::JoinPath(m_folder, "Direct_Mode/ProfilePage_One")));
        ASSERT_TRUE(plat::CreateDirectory(PageFolder()));
    }
    void Store(const std::string& className, const std::string& bytes) {
        WriteBytes(ElementFilePath(PageFolder(), className), bytes);
    }
    std::vector<std::string> Ids(const HmiElementList& list) const {
        std::vector<std::string> ids;
        for (const auto& e : list)
            ids.push_back(e->m_elementId);
        return ids;
    }
    TestPageHost m_host;
};

TEST_F(PageLoader, ClassesInLoaderOrderSectionsInFileOrder) {
    Store("CText", TextSection("10003", 3) + TextSection("10001", 1));
    Store("CLamp", LampSection("10002", 10, 2));
    Store("CRelayOutLampEx", LampSection("10017", 50, 17, "O01"));
    m_host.editor->LoadHmiPage(0);
    const HmiElementList& page = m_host.Page().elements;
    EXPECT_EQ(Ids(page), (std::vector<std::string>{"10002", "10003", "10001", "10017"}));
    EXPECT_EQ(HmiElementIds, (std::vector<std::string>{"10002", "10003", "10001", "10017"}));
    EXPECT_EQ(HmiElementListIndexes, (std::vector<int>{2, 3, 1, 17}));
    EXPECT_STREQ(page[3]->ClassName(), "CRelayOutLampEx");
    EXPECT_EQ(page[3]->ControlId(), 10017);
    EXPECT_EQ(page[3]->windowTitle(), "Curve");
    EXPECT_FALSE(HmiPageLoading);
}

// A section cut short, or empty, loses that element only: the sections after it in its file
// and the later classes and the background still load.
TEST_F(PageLoader, DamagedSectionsLoseOnlyThemselves) {
    const std::string cut = "[10004]\r\nDevice_ID=000001\r\nDigital_Channel=D02\r\nStart_X=1\r\n";
    Store("CLamp", LampSection("10001", 10, 1) + "[10002]\r\n" + cut + LampSection("10003", 90, 3));
    Store("CText", TextSection("10005", 5));
    WriteBytes(plat::JoinPath(PageFolder(), "Background.ini"),
               "[BKGROUND]\r\nBKPATH=/pictures/plant.bmp\r\n");
    m_host.editor->LoadHmiPage(0);
    EXPECT_EQ(Ids(m_host.Page().elements), (std::vector<std::string>{"10001", "10003", "10005"}));
    EXPECT_EQ(m_host.Page().backgroundPath, "/pictures/plant.bmp");
    EXPECT_FALSE(HmiPageLoading);
    // The ids of the lost sections are free again: a new element takes the first of them.
    std::unique_ptr<CDrawElement> next = CreateElementOfKind(2);
    EXPECT_EQ(next->m_elementId, "10002");
}

// A line after LIST_INDEX is no part of the element.
TEST_F(PageLoader, LinesAfterTheKeySetAreIgnored) {
    Store("CLamp", LampSection("10001", 10, 1) + "Extra=1\r\n");
    m_host.editor->LoadHmiPage(0);
    ASSERT_EQ(m_host.Page().elements.size(), 1u);
    EXPECT_EQ(m_host.Page().elements[0]->m_listIndex, 1);
}

// No element reads or writes outside the 300 history lists, and no two share one: an index
// past the store, a negative one and one another element holds are replaced by free lists.
TEST_F(PageLoader, ListIndexesStayInsideTheStoreAndApart) {
    Store("CLamp", LampSection("10001", 10, 7) + LampSection("10002", 60, 999) +
                       LampSection("10003", 110, -5) + LampSection("10004", 160, 7));
    Store("CText", TextSection("10001", 7));
    m_host.editor->LoadHmiPage(0);
    const HmiElementList& page = m_host.Page().elements;
    ASSERT_EQ(page.size(), 5u);
    std::set<int> indexes;
    for (const auto& e : page) {
        EXPECT_GE(e->m_listIndex, 0);
        EXPECT_LT(e->m_listIndex, ElementListCount);
        indexes.insert(e->m_listIndex);
    }
    EXPECT_EQ(indexes.size(), 5u) << "every element has a list of its own";
    EXPECT_EQ(page[0]->m_listIndex, 7);
    // The same id in two class files gives two elements, both registered.
    EXPECT_EQ(page[4]->m_elementId, "10001");
    EXPECT_EQ(std::count(HmiElementIds.begin(), HmiElementIds.end(), "10001"), 2);
    // Removing one of them leaves the other registered.
    UnregisterHmiElement(page[4]->m_elementId, page[4]->m_listIndex);
    EXPECT_EQ(std::count(HmiElementIds.begin(), HmiElementIds.end(), "10001"), 1);
}

// Two sections of one name in one file read the same lines: they make one element.
TEST_F(PageLoader, ARepeatedSectionNameInOneFileIsOneElement) {
    Store("CLamp", LampSection("10001", 10, 1) + LampSection("10001", 60, 2));
    m_host.editor->LoadHmiPage(0);
    ASSERT_EQ(m_host.Page().elements.size(), 1u);
    EXPECT_EQ(m_host.Page().elements[0]->m_startX, 10);
}

TEST_F(PageLoader, AStoredPageOfMoreThanThirtyLoadsWhole) {
    std::string lamps;
    for (int i = 1; i <= 35; ++i)
        lamps += LampSection(std::to_string(10000 + i), i * 20, i);
    Store("CLamp", lamps);
    m_host.editor->LoadHmiPage(0);
    EXPECT_EQ(m_host.Page().elements.size(), 35u);
}

TEST_F(PageLoader, MissingFolderOrFilesLeaveThePageAsItWas) {
    m_host.Page(3).backgroundPath = "/kept.bmp";
    m_host.editor->LoadHmiPage(3); // no HmiFolder3
    EXPECT_TRUE(m_host.Page(3).elements.empty());
    EXPECT_EQ(m_host.Page(3).backgroundPath, "/kept.bmp");
    m_host.Page(0).backgroundPath = "/kept.bmp";
    m_host.editor->LoadHmiPage(0); // an empty folder
    EXPECT_TRUE(m_host.Page(0).elements.empty());
    EXPECT_EQ(m_host.Page(0).backgroundPath, "/kept.bmp");
}

// A page saved in server run mode is found there again.
TEST_F(PageLoader, ServerRunModeLoadsWhereItSaves) {
    g_Settings.RunMode = 0;
    const std::string folder = plat::JoinPath(m_folder, "Server_Mode/ProfilePage_One/HmiFolder2");
    EXPECT_EQ(m_host.editor->PageFolder(2), folder);
    CurrentLiveProfile = 2;
    CDrawElement* lamp = m_host.editor->CreateHmiElement(2, 100, 100);
    ASSERT_NE(lamp, nullptr);
    lamp->m_deviceId = "000001";
    m_host.editor->SaveHmiElementPositions(); // makes the missing Server_Mode folders too
    ASSERT_TRUE(plat::FileExists(ElementFilePath(folder, "CLamp")));

    TestPageHost restarted;
    ResetHmiGlobals();
    restarted.editor->LoadHmiPage(2);
    ASSERT_EQ(restarted.Page(2).elements.size(), 1u);
    EXPECT_EQ(restarted.Page(2).elements[0]->ElementRect(), plat::Rect(100, 100, 135, 135));
}

} // namespace
