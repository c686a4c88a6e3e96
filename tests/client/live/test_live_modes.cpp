// Profiles and display modes: ChartMode.ini as read and written, the mode switching table
// through the Mode command, the toolbar of each mode, the live commands of the main window and
// the rebuild of the profiles from their files.
#include "LiveTestSupport.h"

#include "client/hmi/CAddDlg.h"
#include "client/live/CSelectPatternDlg.h"
#include "client/live/ListingRowsModel.h"
#include "platform/ui/ImageButton.h"
#include "support/ReferencePicture.h"

#include <QImageReader>
#include <QListWidget>
#include <QTest>

namespace {

using namespace livetest;
using D = CLiveDataDlg;

// Fixture for the mode tests. Its helpers work from the outside: the file as it stands on disk,
// the mode dialog answered by a button, and the toolbar read back from where its buttons really
// are.
class Modes : public LiveFixture {
protected:
    std::string ChartMode() const { return ReadFile(ProfileFile("ChartMode.ini")); }
    // The Mode command with the display mode dialog answered by its button for `mode`.
    void ChooseMode(int mode) {
        // Indexed by the mode number, from split screen at 0 to listing at 3, which is answered
        // with IDOK. ModeNone has no entry, so it must not be passed.
        const int buttons[] = {CSelectPatternDlg::IDC_SPLIT_SCREEN, CSelectPatternDlg::IDC_HMI_PAGE,
                               CSelectPatternDlg::IDC_CHART_GRAPHICS, plat::IDOK};
        // The answer is queued before the command, because the dialog runs inside Fire and takes
        // it from there. The button is captured by value, since the array ends with this function.
        m_prompts->modalScripts.push_back([button = buttons[mode]](plat::Dialog& d) { d.Fire(button); });
        Page().Fire(D::IDC_DISPLAY_MODE);
    }
    std::vector<int> ShownToolbar() {
        std::vector<int> shown;
        // Walks the slots in order and keeps a visible button if it fills that slot exactly. The
        // result is therefore in slot order, and a visible button standing anywhere else is left
        // out.
        for (int k = 0; k < 8; ++k)
            for (int id : {D::IDC_LIVE_CHECK, D::IDC_ALARM_VOICE, D::IDC_RESET, D::IDC_SNAPSHOT,
                           D::IDC_CELL_SETTINGS, D::IDC_SPLIT_STYLE, D::IDC_DISPLAY_MODE, D::IDC_HMI_MOVE,
                           D::IDC_HMI_ADD, D::IDC_HMI_BACKGROUND})
                if (Page().IsItemVisible(id) && Page().ItemRect(id) == Page().ToolbarSlot(k).ToQRect())
                    shown.push_back(id);
        return shown;
    }
};

TEST_F(Modes, ChartModeTextsAsATable) {
    struct Case {
        const char* file;
        int mode;
    };
    // A missing file, key or value means ModeNone. Other text is read as a number from its leading
    // digits: "3x" gives 3, and "abc" gives 0, which is split screen. A number without a mode,
    // such as 7, is passed on unchanged.
    const Case cases[] = {
        {nullptr, ModeNone},
        {"[Mode0]\r\nChart_Mode=1\r\n", ModeHmi},
        {"[Mode0]\r\nChart_Mode=\r\n", ModeNone},
        {"[Mode0]\r\nOther=2\r\n", ModeNone},
        {"[Mode0]\r\nChart_Mode=abc\r\n", ModeSplit},
        {"[Mode0]\r\nChart_Mode=3x\r\n", ModeListing},
        {"[Mode0]\r\nChart_Mode=7\r\n", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // The first row needs the file to be absent, and the others must not see an earlier row's
        // file.
        plat::DeleteFile(ProfileFile("ChartMode.ini"));
        if (c.file)
            WriteProfileFile("ChartMode.ini", c.file);
        EXPECT_EQ(Page().ReadChartMode(0), c.mode);
        // Profile 5 has no section in any row, so a value written for Mode0 must not leak into it.
        EXPECT_EQ(Page().ReadChartMode(5), ModeNone);
    }
}

TEST_F(Modes, AFreshInstallationShowsTheHintAndWritesNothing) {
    // Code 5 loads the profiles from their files and code 7 then shows the current one, so tests
    // that start like the program send them in this order.
    Command(5);
    Command(7);
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(ProfileDisplayModes[static_cast<std::size_t>(p)], ModeNone);
    // The selected profile's picture is 191 plus its index; the others are 151 plus theirs.
    EXPECT_EQ(Page().ProfileButtonPicture(0), 191);
    for (int p = 1; p < 10; ++p)
        EXPECT_EQ(Page().ProfileButtonPicture(p), 151 + p);
    EXPECT_EQ(ShownToolbar(), std::vector<int>{D::IDC_DISPLAY_MODE});
    EXPECT_FALSE(plat::FileExists(ProfileFile("ChartMode.ini")));
    // The page is black with the white hint hanging from its middle.
    const QImage image = Page().grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 200), QColor(0, 0, 0));
    // Counts pure white pixels in the 30 rows below the middle. A minimum is enough here, since
    // the exact number depends on the font.
    int white = 0;
    for (int y = image.height() / 2; y < image.height() / 2 + 30; ++y)
        for (int x = 0; x < image.width(); ++x)
            white += image.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_GT(white, 20);
}

TEST_F(Modes, AnUnknownModePaintsNothingAndKeepsItsButton) {
    WriteProfileFile("ChartMode.ini", "[Mode2]\r\nChart_Mode=7\r\n");
    Command(5);
    Command(7);
    EXPECT_EQ(ProfileDisplayModes[2], 7);
    EXPECT_EQ(Page().ProfileButtonPicture(2), 153);
    Page().Fire(D::ProfileButtonId(2));
    EXPECT_EQ(CurrentLiveProfile, 2);
    EXPECT_EQ(Page().ProfileButtonPicture(2), 153); // not 193: the picture stays as it was
    // Unlike a profile without a mode, which still offers the Mode button, an unknown mode shows
    // no toolbar at all.
    EXPECT_TRUE(ShownToolbar().empty());
}

TEST_F(Modes, SwitchingTable) {
    ASSERT_TRUE(AddDeviceBookEntry("100001", "Boiler", "WIFI", "1", "2", "127.0.0.1", "5101"));
    ASSERT_TRUE(AddChannelBookEntry("100001"));
    struct Case {
        int from, to;
        int mode;       // afterwards
        bool panesKept; // the profile's pane points survive
    };
    // Five starting modes times four targets give 20 pairs. Pane points are lost in just one
    // situation, when a split-screen profile changes to another mode; choosing split screen again
    // keeps them.
    std::vector<Case> cases;
    for (int from : {ModeSplit, ModeHmi, ModeChart, ModeListing, ModeNone})
        for (int to : {ModeSplit, ModeHmi, ModeChart, ModeListing}) {
            cases.push_back({from, to, to, from != ModeSplit || from == to});
        }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        // The page goes first, then the global state, the counts and the files, so that each pair
        // starts as a fresh program would and takes its starting mode from the file alone.
        m_page.reset();
        ResetLiveState();
        ProfileModeCounts.fill(0);
        plat::DeleteFile(ProfileFile("ChartMode.ini"));
        plat::DeleteFile(ProfileFile("ListingID4.ini"));
        if (c.from != ModeNone)
            WriteProfileFile("ChartMode.ini", "[Mode4]\r\nChart_Mode=" + std::to_string(c.from) + "\r\n");
        // A listing profile gets a stored choice, so that the checks below can tell whether
        // leaving the mode empties it.
        if (c.from == ModeListing)
            WriteProfileFile("ListingID4.ini", "[DEVICE_ID]\r\n100001=100001\r\n");
        Command(5);
        Command(7);
        // The Mode command acts on the current profile, so profile 4 has to be selected before the
        // dialog is answered.
        Page().Fire(D::ProfileButtonId(4));
        ASSERT_EQ(CurrentLiveProfile, 4);
        EXPECT_EQ(ListingProfileCount(), c.from == ModeListing ? 1 : 0);
        if (c.from == ModeListing) {
            EXPECT_EQ(ListingSelection.size(), 1u);
        }
        // A marker point put directly into the pane list. Whether it is still there after the
        // switch tells if the panes were cleared.
        TimeData point;
        point.m_value = "1";
        LivePaneData[4][0].push_back(point);
        const std::string before = ChartMode();

        ChooseMode(c.to);
        EXPECT_EQ(ProfileDisplayModes[4], c.mode);
        // Choosing the mode already in use must leave the file byte for byte as it was.
        if (c.from == c.to) {
            EXPECT_EQ(ChartMode(), before);
        } else {
            EXPECT_NE(ChartMode().find("[Mode4]\r\nChart_Mode=" + std::to_string(c.to) + "\r\n"),
                      std::string::npos)
                << ChartMode();
        }
        EXPECT_EQ(LivePaneData[4][0].size(), c.panesKept ? 1u : 0u);
        EXPECT_EQ(ListingProfileCount(), c.to == ModeListing ? 1 : 0);
        EXPECT_EQ(Page().IsItemVisible(D::IDC_LISTING_TABLE), c.to == ModeListing);
        if (c.from == ModeListing && c.to != ModeListing) {
            // Leaving the listing empties its selection and the profile's file section.
            EXPECT_TRUE(ListingSelection.empty());
            EXPECT_EQ(ReadFile(ProfileFile("ListingID4.ini")).find("100001="), std::string::npos);
        }
        // On entering the listing, its table gets its 39 columns and the device list one row, for
        // the one logger in the books.
        if (c.to == ModeListing && c.from != ModeListing) {
            EXPECT_EQ(Page().ListingRows().ColumnCount(), 39);
            EXPECT_EQ(Page().ListingDevices()->rowCount(), 1);
        }
    }
}

struct DamagedFile {
    const char* name;
    const char* file; // in the program folder, or "" for the listing file itself
    // The text "missing" is not written to the file: it tells the test to delete it.
    std::string bytes;
    bool told; // the channel-name file is said to be unreadable
};

// Joins the Modes helpers with the parameter, so each damaged file runs as a test of its own with
// a fresh fixture.
class DamagedStartFile : public Modes, public ::testing::WithParamInterface<DamagedFile> {};

// A file read at start that cannot be read costs no stored choice: the listing file keeps its
// bytes, and once the file is mended the choice is back. (IDs that a names file which was read
// lacks still drop out: LiveCommandsOfTheMainWindow.)
TEST_P(DamagedStartFile, LosesNoListingChoice) {
    const DamagedFile& c = GetParam();
    const std::string listing = "[DEVICE_ID]\r\n100001=100001\r\n100002=100002\r\n";
    WriteProfileFile("ChartMode.ini", "[Mode3]\r\nChart_Mode=3\r\n");
    WriteProfileFile("ListingID3.ini", listing);
    ASSERT_TRUE(AddDeviceBookEntry("100001", "A", "WIFI", "1", "2", "127.0.0.1", "1"));
    ASSERT_TRUE(AddDeviceBookEntry("100002", "B", "WIFI", "1", "2", "127.0.0.1", "2"));
    ASSERT_TRUE(AddChannelBookEntry("100001"));
    ASSERT_TRUE(AddChannelBookEntry("100002"));
    const std::string path = *c.file ? plat::JoinPath(m_folder, c.file) : ProfileFile("ListingID3.ini");
    // Kept before the damage, so that the same bytes can be put back for the second half.
    const std::string good = ReadFile(path);
    if (c.bytes == "missing")
        plat::DeleteFile(path);
    else
        ASSERT_TRUE(plat::WriteFileAtomic(path, c.bytes));
    // Both books are read again while the damage is in place, before the profiles load. Otherwise
    // code 5 would still work with the good entries in memory.
    LoadDeviceBook();
    LoadChannelBook();
    // Read after the damage rather than taken from `listing`: in the case that damages the listing
    // file itself, those damaged bytes are what has to stay untouched.
    const std::string listingBefore = ReadFile(ProfileFile("ListingID3.ini"));
    Command(5);
    EXPECT_EQ(ReadFile(ProfileFile("ListingID3.ini")), listingBefore);
    const std::vector<std::string> told = Texts();
    EXPECT_EQ(told.size(), c.told ? 1u : 0u);
    if (c.told) {
        EXPECT_NE(told[0].find("devicDataInfo.xml cannot be read"), std::string::npos);
        // With the names unreadable, the loggers cannot be checked against them, so both choices
        // stay. The selection runs opposite to the file: 100002, stored last, gets key 0.
        EXPECT_EQ(ListingSelection, (std::map<int, std::string>{{0, "100002"}, {1, "100001"}}));
    }

    // Mended: the whole choice is back.
    ASSERT_TRUE(plat::WriteFileAtomic(path, good));
    LoadDeviceBook();
    LoadChannelBook();
    // A new page, so that the next load starts from the files and not from what the damaged start
    // left behind.
    m_page.reset();
    Command(5);
    EXPECT_EQ(ListingSelection, (std::map<int, std::string>{{0, "100002"}, {1, "100001"}}));
    EXPECT_EQ(ReadFile(ProfileFile("ListingID3.ini")), listing);
}

// The binary contents pass their length explicitly, because a plain literal would end at its first
// zero byte. The last argument names the tests after the cases; these names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStartFile,
    ::testing::Values(
        DamagedFile{"NamesTruncated", "devicDataInfo.xml",
                    "<?xml version=\"1.0\"?>\r\n<HEALTHCHECK>\r\n<Records ID=\"1000", true},
        DamagedFile{"NamesBinary", "devicDataInfo.xml", std::string("\x00\xff\x13\x89PNG\x00\x01", 9), true},
        DamagedFile{"NamesEmpty", "devicDataInfo.xml", "", true},
        DamagedFile{"NamesWithoutRoot", "devicDataInfo.xml", "<?xml version=\"1.0\"?>\r\n<OTHER />\r\n",
                    true},
        DamagedFile{"NamesMissing", "devicDataInfo.xml", "missing", true},
        DamagedFile{"BookTruncated", "addressbook.xml", "<?xml version=\"1.0\"?>\r\n<HEALTHCHECK>\r\n<Rec",
                    false},
        DamagedFile{"BookBinary", "addressbook.xml", std::string("\x00\xff\x13\x89\x00\x01", 6), false},
        DamagedFile{"ListingBinary", "", std::string("\x00\xff[DEV\x00\x01", 9), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Pixels of the editor's grey hint text (smoothed into the dark page) in a band of the page,
// where its hint lines stand.
int HintPixels(const QImage& page, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 320 && x < page.width(); ++x) {
            // Grey means three equal channels. Above 60 leaves out the black page and up to 126
            // leaves out white text; the range in between allows for smoothed edges.
            const QColor c = page.pixelColor(x, y);
            n += c.red() == c.green() && c.green() == c.blue() && c.red() > 60 && c.red() <= 126;
        }
    return n;
}

TEST_F(Modes, AProfileSwitchedToHmiShowsTheEditorsHintsAtOnce) {
    ChooseMode(ModeSplit);
    ChooseMode(ModeHmi);
    ASSERT_EQ(ProfileDisplayModes[0], ModeHmi);
    // Starting value: the band under the toolbar is free of hint pixels, so those counted later
    // come from the editor's commands.
    EXPECT_EQ(HintPixels(Paint(), 29, 72), 0);

    // "Add Chart" and a kind: the page asks for the click that places it.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(CAddDlg::ButtonOfKind(1)); });
    Page().Fire(D::IDC_HMI_ADD);
    const QImage adding = Paint();
    // While adding, there is a single hint line: rows 29 to 44 hold it and rows 46 to 71 stay
    // empty.
    EXPECT_GT(HintPixels(adding, 29, 45), 50);
    EXPECT_EQ(HintPixels(adding, 46, 72), 0);
    QTest::mouseClick(Page().window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      Page().mapTo(Page().window(), QPoint(200, 200)));
    // ASSERT, because the click that follows needs an element to choose.
    ASSERT_EQ(Page().HmiEditor().CurrentPage().elements.size(), 1u);

    // "Move and Zoom" with the element chosen: the frame with its handles around it.
    const QImage placed = Paint();
    Page().Fire(D::IDC_HMI_MOVE);
    // Five pixels right of and below the click that placed the element, so that it lands on it.
    // The position is mapped because the click goes to the top-level window, not to the page.
    QTest::mouseClick(Page().window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      Page().mapTo(Page().window(), QPoint(205, 205)));
    const QImage moving = Paint();
    // The three lines under the toolbar.
    EXPECT_GT(HintPixels(moving, 29, 72), 150);
    // Counts the pixels that differ around the element. The area starts at row 120, well below the
    // hint lines, so their text cannot make up the difference.
    int changed = 0;
    for (int y = 120; y < 320; ++y)
        for (int x = 120; x < 420; ++x)
            changed += moving.pixel(x, y) != placed.pixel(x, y);
    EXPECT_GT(changed, 40);
}

TEST_F(Modes, ASecondListingProfileIsRefused) {
    WriteProfileFile("ChartMode.ini", "[Mode1]\r\nChart_Mode=3\r\n");
    Command(5);
    Command(7);
    EXPECT_EQ(ListingProfileCount(), 1);
    // Profile 0 is current while profile 1 already holds the one listing allowed, so this must end
    // in the message and change neither the mode nor the file.
    ChooseMode(ModeListing);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"Data Listing profile already exists! Only one can be enabled."});
    EXPECT_EQ(ProfileDisplayModes[0], ModeNone);
    // Passes if the file is gone or has no section for profile 0; either way no mode was stored
    // for it.
    EXPECT_FALSE(plat::FileExists(ProfileFile("ChartMode.ini")) &&
                 ChartMode().find("[Mode0]") != std::string::npos);
    // The listing profile itself choosing listing again: nothing at all.
    Page().Fire(D::ProfileButtonId(1));
    ChooseMode(ModeListing);
    // Still the one message from the refusal above, as the texts are not cleared in between.
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(ListingProfileCount(), 1);
}

TEST_F(Modes, SelectAllDevicesIsYellowOnTheListingsDarkGreen) {
    Command(5);
    Command(7);
    ChooseMode(ModeListing);
    ASSERT_TRUE(Page().IsItemVisible(D::IDC_SELECT_ALL));
    // As the screen shows it: the page painted with the box on it.
    const QRect box = Page().ItemRect(D::IDC_SELECT_ALL);
    const QImage shown = Page().grab(box).toImage();
    shown.save(QString::fromStdString(TestOutputFolder("live") + "/select_all_devices.png"));
    const QColor green(0, 58, 0);
    // Both samples lie near the right edge, at the top and bottom, away from the box and its text,
    // so they show the background.
    EXPECT_EQ(shown.pixelColor(shown.width() - 2, 1), green);
    EXPECT_EQ(shown.pixelColor(shown.width() - 2, shown.height() - 2), green);
    int yellow = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Strong red and green with little blue. The thresholds accept the smoothed edges of
            // the letters as well as pure yellow.
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    EXPECT_GT(yellow, 20);
}

TEST_F(Modes, ToolbarByModeAndLinkMode) {
    struct Case {
        int mode;
        int linkMode;
        std::vector<int> buttons; // slot 0 (right edge) first
    };
    // The live check button appears with link mode 1 and is left out with 0, where the others each
    // move up one slot instead of leaving a gap. The HMI row fills all eight slots that
    // ShownToolbar looks at.
    const Case cases[] = {
        {ModeSplit,
         1,
         {D::IDC_LIVE_CHECK, D::IDC_ALARM_VOICE, D::IDC_RESET, D::IDC_SNAPSHOT, D::IDC_CELL_SETTINGS,
          D::IDC_SPLIT_STYLE, D::IDC_DISPLAY_MODE}},
        {ModeSplit,
         0,
         {D::IDC_ALARM_VOICE, D::IDC_RESET, D::IDC_SNAPSHOT, D::IDC_CELL_SETTINGS, D::IDC_SPLIT_STYLE,
          D::IDC_DISPLAY_MODE}},
        {ModeHmi,
         1,
         {D::IDC_LIVE_CHECK, D::IDC_ALARM_VOICE, D::IDC_RESET, D::IDC_SNAPSHOT, D::IDC_HMI_MOVE,
          D::IDC_HMI_ADD, D::IDC_HMI_BACKGROUND, D::IDC_DISPLAY_MODE}},
        {ModeChart, 0, {D::IDC_ALARM_VOICE, D::IDC_RESET, D::IDC_SNAPSHOT, D::IDC_DISPLAY_MODE}},
        {ModeListing,
         1,
         {D::IDC_LIVE_CHECK, D::IDC_ALARM_VOICE, D::IDC_RESET, D::IDC_SNAPSHOT, D::IDC_DISPLAY_MODE}},
        {ModeNone, 1, {D::IDC_DISPLAY_MODE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.linkMode));
        g_Settings.LinkMode = c.linkMode;
        ProfileDisplayModes[6] = c.mode;
        // The layout follows the profile passed in, so profile 6 need not be the current one.
        Page().LayoutProfileToolbar(6);
        EXPECT_EQ(ShownToolbar(), c.buttons);
    }
}

TEST_F(Modes, LiveCommandsOfTheMainWindow) {
    WriteProfileFile("ChartMode.ini", "[Mode0]\r\nChart_Mode=0\r\n[Mode3]\r\nChart_Mode=3\r\n");
    WriteProfileFile("ChartSetup.ini", "[PageStyle]\r\nPage0=1\r\n");
    // 100002 is in both books, while 777777 is in neither. Loading must drop the second from the
    // selection and from the file too.
    WriteProfileFile("ListingID3.ini", "[DEVICE_ID]\r\n100002=100002\r\n777777=777777\r\n");
    ASSERT_TRUE(AddDeviceBookEntry("100001", "A", "WIFI", "1", "2", "127.0.0.1", "1"));
    ASSERT_TRUE(AddDeviceBookEntry("100002", "B", "WIFI", "1", "2", "127.0.0.1", "2"));
    ASSERT_TRUE(AddChannelBookEntry("100002"));
    Command(5);
    EXPECT_EQ(ProfileDisplayModes[0], ModeSplit);
    EXPECT_EQ(ProfileDisplayModes[3], ModeListing);
    EXPECT_EQ(SplitStyleTable[0], "1");
    // Only Page0 is in the file, so page 1 falls back to the default style "2".
    EXPECT_EQ(SplitStyleTable[1], "2");
    EXPECT_EQ(LiveZoomFlags[0], -1);
    EXPECT_EQ(ListingProfileCount(), 1);
    // The stored devices that the channel-name book does not know leave the file.
    EXPECT_EQ(ListingSelection, (std::map<int, std::string>{{0, "100002"}}));
    EXPECT_EQ(ReadFile(ProfileFile("ListingID3.ini")), "[DEVICE_ID]\r\n100002=100002\r\n");
    EXPECT_EQ(LedCellTable[0][0].m_channelAlarm, "-1");
    EXPECT_EQ(LedCellTable[0][0].m_lampState, 0); // no LED file: the row is reset
    Command(7);
    EXPECT_EQ(CurrentLiveProfile, 0);
    EXPECT_EQ(Page().ProfileButtonPicture(0), 191);

    // Code 1 changes the current profile's background path only.
    const std::string background = "/tmp/plant.bmp";
    // The message carries the string's address, so the string has to outlive the call.
    Command(1, reinterpret_cast<plat::WPARAM>(&background));
    EXPECT_EQ(Page().HmiBackgroundPath(0), background);
    EXPECT_EQ(Page().HmiBackgroundPath(1), "");
    // Code 6 clears every profile by its mode; code 0 and unknown codes do nothing.
    TimeData point;
    // A marker in pane 2 of the split-screen profile: codes 0 and 42 must leave it, and code 6
    // must remove it.
    LivePaneData[0][2].push_back(point);
    Command(0);
    Command(42);
    EXPECT_EQ(LivePaneData[0][2].size(), 1u);
    Command(6);
    EXPECT_TRUE(LivePaneData[0][2].empty());
    // The same code also empties the listing profile's selection, so it reaches profiles other
    // than the current one.
    EXPECT_TRUE(ListingSelection.empty());
}

TEST_F(Modes, ASmallScreenShowsNinePanesAsFour) {
    struct Case {
        QSize screen;
        std::string shown;
    };
    // Falling short in either direction is enough: 1024 x 600 is too low and 800 x 768 too narrow,
    // while 1024 x 768 just keeps the nine panes, style "3".
    const Case cases[] = {{QSize(1024, 600), "2"}, {QSize(800, 768), "2"}, {QSize(1024, 768), "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.width());
        // The screen size is given when the page is created, so each case needs a new page.
        m_page.reset();
        WriteProfileFile("ChartSetup.ini", "[PageStyle]\r\nPage0=3\r\nPage1=1\r\n");
        Page(c.screen);
        Command(5);
        EXPECT_EQ(SplitStyleTable[0], c.shown);
        // Just the nine-pane style is reduced; a stored style "1" stays on all three screens.
        EXPECT_EQ(SplitStyleTable[1], "1");
        EXPECT_EQ(Page().DefaultPageStyle(), "2");
    }
}

} // namespace

namespace {

TEST_F(Modes, TheSnapshotIsThePagesOwnPixelsInTheFormatItsNameSays) {
    ProfileDisplayModes[0] = ModeSplit;
    SplitStyleTable[0] = "2";
    Page();
    // Painted before the first snapshot, as the reference for the pixel comparison at the end.
    const QImage shown = Paint();
    const std::string out = m_folder + "/out";
    plat::CreateDirectory(out);
    struct Case {
        std::string chosen;
        const char* format;
        std::string text;
    };
    // The extension chooses the format. The last row names a folder that does not exist: saving
    // fails with its own message, and the reader finds no format there.
    const Case cases[] = {
        {out + "/live.png", "png", "Save image successfully."},
        {out + "/live.bmp", "bmp", "Save image successfully."},
        {out + "/live.snap", "jpeg", "Save image successfully."}, // no known format: JPEG
        {out + "/missing/live.png", "", "Save image fail."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Clears the texts of the case before, so that exactly one message is expected each time.
        m_prompts->Clear();
        m_prompts->fileAnswers.push_back(c.chosen);
        Page().Fire(D::IDC_SNAPSHOT);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(QImageReader(QString::fromStdString(c.chosen)).format(), c.format);
    }
    // Beside the program always as JPEG; the PNG holds the page's pixels exactly.
    EXPECT_EQ(QImageReader(QString::fromStdString(m_folder + "/Live_data.jpeg")).format(), "jpeg");
    const QImage saved(QString::fromStdString(out + "/live.png"));
    // Both pictures are brought to the same pixel format first, because QImage also compares
    // formats and a loaded PNG may use another one.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
}

} // namespace
