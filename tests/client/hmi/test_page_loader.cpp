// The page loader on stored pages, whole and damaged: the order of classes and sections, short
// and empty sections, history-list indexes outside the store or taken twice, repeated ids, and
// the loading flag.
#include "HmiTestSupport.h"

#include "client/hmi/ElementFiles.h"
#include "client/hmi/ElementKinds.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HMI_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HMI_TEST_SANITIZED 1
#endif
#endif

using namespace hmitest;

namespace {

// A figure of /proc/self/status in kilobytes ("VmSize", "VmRSS", "VmHWM"); 0 when missing.
long StatusKilobytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return 0;
}

// Runs `body` in a forked child that may take at most `megabytes` more memory, and gives its
// exit status (128 + the signal when it was killed). A sanitizer reserves terabytes of address
// space up front, so there the child's resident peak is held to the bound instead.
template <class Body> int RunCapped(long megabytes, Body body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        alarm(120);
#ifdef HMI_TEST_SANITIZED
        const long before = StatusKilobytes("VmRSS");
        int code = body();
        if (code == 0 && StatusKilobytes("VmHWM") - before > megabytes * 1024)
            code = 4;
        _exit(code);
#else
        const rlim_t bytes = static_cast<rlim_t>(StatusKilobytes("VmSize") + megabytes * 1024) * 1024;
        const rlimit cap{bytes, bytes};
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(5);
        _exit(body());
#endif
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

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

// A stored page holds no more than the editor lets it: the first 30 in loading order come
// back, and one box says how many were left out.
TEST_F(PageLoader, AStoredPageOfMoreThanThirtyLoadsThirtyAndSaysHowManyWereLeftOut) {
    std::string lamps;
    for (int i = 1; i <= 33; ++i)
        lamps += LampSection(std::to_string(10000 + i), i * 20, i);
    Store("CLamp", lamps);
    Store("CText", TextSection("10100", 100) + TextSection("10101", 101));
    m_host.editor->LoadHmiPage(0);
    QCoreApplication::processEvents();
    const HmiElementList& page = m_host.Page().elements;
    ASSERT_EQ(page.size(), 30u);
    EXPECT_EQ(page.back()->m_elementId, "10030");
    EXPECT_EQ(HmiElementIds.size(), 30u) << "what is left out holds no list";
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_NE(m_prompts.Texts()[0].find("5 elements left out: a page holds at most 30."), std::string::npos)
        << m_prompts.Texts()[0];
}

std::string TemperatureSection(const std::string& id, const std::string& rect, int listIndex) {
    return "[" + id + "]\r\nDevice_ID=000001\r\nAnalog_Channel=A01\r\n" + rect +
           "Max_Limit=120.0\r\nMin_Limit=0.000\r\nHigh_Limit=100.0\r\nLow_Limit=20.00\r\n"
           "H-Alarm_Color=250000000\r\nL-Alarm_Color=051107225\r\nNomal_Color=050205050\r\n"
           "Text_Color=255255255\r\nLIST_INDEX=" +
           std::to_string(listIndex) + "\r\nENABLE_SOUND=20\r\n";
}

std::string Corners(long long l, long long t, long long r, long long b) {
    return "Start_X=" + std::to_string(l) + "\r\nStart_Y=" + std::to_string(t) +
           "\r\nEnd_X=" + std::to_string(r) + "\r\nEnd_Y=" + std::to_string(b) + "\r\n";
}

// Hand-edited rectangles: one that is too large or too far out is held to what the editor could
// make; one with no area cannot be drawn and is left out with a note naming its file and
// section; the other elements load.
TEST_F(PageLoader, RectanglesAreHeldToWhatTheEditorCouldMake) {
    const struct {
        const char* id;
        long long l, t, r, b;
        plat::Rect loaded; // empty: left out
    } cases[] = {
        {"10001", 10, 40, 160, 250, plat::Rect(10, 40, 160, 250)}, // as the editor made it
        {"10002", -2147483648LL, -2147483648LL, 2147483647, 2147483647, plat::Rect(0, 0, 200, 500)},
        {"10003", 0, 0, 100000, 100000, plat::Rect(0, 0, 200, 500)},
        {"10004", 20000, 30000, 20100, 30300, plat::Rect(16284, 16084, 16384, 16384)},
        {"10005", -50, -10, 50, 190, plat::Rect(0, 0, 100, 200)},
        {"10006", 99999999999LL, 5, -99999999999LL, 300, plat::Rect()}, // cut to the int range
        {"10007", 100, 100, 100, 300, plat::Rect()},
        {"10008", 100, 300, 250, 100, plat::Rect()},
    };
    std::string file;
    for (const auto& c : cases)
        file += TemperatureSection(c.id, Corners(c.l, c.t, c.r, c.b), std::atoi(c.id + 3));
    Store("CTemperature", file);
    Store("CText", TextSection("10009", 9));
    m_host.editor->LoadHmiPage(0);
    QCoreApplication::processEvents();

    std::vector<std::string> loadedIds;
    for (const auto& e : m_host.Page().elements)
        loadedIds.push_back(e->m_elementId);
    std::string note = m_prompts.Texts().empty() ? std::string() : m_prompts.Texts()[0];
    EXPECT_EQ(m_prompts.Texts().size(), 1u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto at = std::find(loadedIds.begin(), loadedIds.end(), c.id);
        const std::string named = ElementFilePath(PageFolder(), "CTemperature") + ", section [" + c.id + "]";
        if (c.loaded == plat::Rect()) {
            EXPECT_EQ(at, loadedIds.end());
            EXPECT_NE(note.find(named), std::string::npos) << note;
            continue;
        }
        ASSERT_NE(at, loadedIds.end());
        const CDrawElement& e = *m_host.Page().elements[static_cast<std::size_t>(at - loadedIds.begin())];
        EXPECT_EQ(e.ElementRect(), c.loaded);
        EXPECT_EQ(e.geometry(), c.loaded.ToQRect());
        EXPECT_EQ(note.find(named), std::string::npos);
    }
    EXPECT_NE(std::find(loadedIds.begin(), loadedIds.end(), "10009"), loadedIds.end());
}

// The rectangle that once made the thermometer's gradients grow past 15 GB: loaded and painted
// in a child whose address space is capped, it stays within the cap.
TEST_F(PageLoader, AHugeStoredRectangleLoadsAndPaintsInBoundedMemory) {
    Store("CTemperature", TemperatureSection("10001", Corners(0, 0, 100000, 100000), 1) +
                              TemperatureSection("10002", Corners(-2147483648LL, 0, 2147483647, 500), 2));
    const int status = RunCapped(512, [this] {
        m_host.editor->LoadHmiPage(0);
        if (m_host.Page().elements.size() != 2)
            return 2;
        // Larger than any element the editor makes; the element paints its whole client area.
        QImage picture(600, 600, QImage::Format_RGB32);
        for (const auto& e : m_host.Page().elements)
            e->render(&picture);
        return 0;
    });
    EXPECT_EQ(status, 0) << "the child's exit status (a signal when it ran out of memory)";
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
