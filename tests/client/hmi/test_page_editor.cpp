// The page editor driven as a person drives it: the toolbar, the kind chooser, clicks on the
// page, drags with the tracker, double clicks into the property dialogs, the background dialog;
// the page stored, loaded again after a restart and shown with live values.
#include "HmiTestSupport.h"

#include "client/hmi/CAddDlg.h"
#include "client/hmi/CBKgroundSetDlg.h"
#include "client/hmi/CSetiKOProperities.h"
#include "client/hmi/CTextproperity.h"
#include "client/hmi/ElementFiles.h"

#include <QLinearGradient>
#include <QPainter>

using namespace hmitest;

namespace {

class PageEditor : public HmiFixture {
protected:
    void SetUp() override {
        HmiFixture::SetUp();
        AddNamedLogger("000123", "Boiler House");
        Open(m_host);
    }
    static void Open(TestPageHost& host) {
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.editor->ShowHmiElements(0, true);
    }
    Pointer Mouse() { return Pointer{m_host.windowHandle()}; }

    // "Add Chart", the kind's button in the chooser, then a click on the page.
    CDrawElement* Place(int kind, QPoint at) {
        m_prompts.modalScripts.push_back([kind](plat::Dialog& d) { d.Fire(CAddDlg::ButtonOfKind(kind)); });
        m_host.Fire(HmiPageEditor::IDC_ADD_CHART);
        EXPECT_TRUE(m_host.Page().addPending);
        const std::size_t before = m_host.Page().elements.size();
        Mouse().Click(at);
        EXPECT_FALSE(m_host.Page().addPending);
        return m_host.Page().elements.size() > before ? m_host.Page().elements.back().get() : nullptr;
    }
    // Opens the element under the point with a double click; the script answers its dialog.
    void Edit(QPoint at, std::function<void(plat::Dialog&)> script) {
        m_prompts.modalScripts.push_back(std::move(script));
        Mouse().DoubleClick(at);
    }
    static void BindLamp(plat::Dialog& d) {
        Choose(d, CSetiKOProperities::IDC_DEVICE_LIST, "000123-Boiler House");
        Choose(d, CSetiKOProperities::IDC_CHANNEL_LIST, "D02-Pump");
        d.Fire(plat::IDOK);
    }
    static void BindText(plat::Dialog& d) {
        Choose(d, CTextproperity::IDC_DEVICE_LIST, "000123-Boiler House");
        Choose(d, CTextproperity::IDC_CHANNEL_LIST, "P01-Meter");
        d.Fire(plat::IDOK);
    }
    std::string LampFile() const { return ReadBytes(ElementFilePath(PageFolder(), "CLamp")); }
    std::string TextFile() const { return ReadBytes(ElementFilePath(PageFolder(), "CText")); }

    // A picture file for the background: a sky over a plant floor.
    std::string MakeBackground() {
        QImage picture(400, 280, QImage::Format_RGB32);
        QPainter p(&picture);
        QLinearGradient sky(0, 0, 0, 280);
        sky.setColorAt(0, QColor(30, 60, 110));
        sky.setColorAt(1, QColor(90, 120, 150));
        p.fillRect(picture.rect(), sky);
        p.fillRect(QRect(0, 200, 400, 80), QColor(70, 70, 60));
        p.fillRect(QRect(40, 120, 90, 80), QColor(150, 150, 160));
        p.fillRect(QRect(250, 90, 60, 110), QColor(120, 130, 140));
        p.end();
        const std::string path = plat::JoinPath(m_folder, "plant.bmp");
        EXPECT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
        return path;
    }

    TestPageHost m_host;
};

const char* const SavedLamp =
    "[10001]\r\nDevice_ID=000123\r\nDigital_Channel=D02\r\nStart_X=200\r\nStart_Y=150\r\n"
    "End_X=235\r\nEnd_Y=185\r\nBright_Color=000255000\r\nDark_Color=000064000\r\n"
    "ALARM_TYPE=1\r\nENABLE_ALARM=20\r\nLIST_INDEX=1\r\n";
const char* const SavedText =
    "[10002]\r\nDevice_ID=000123\r\nPulse_Channel=P01\r\nStart_X=420\r\nStart_Y=260\r\n"
    "End_X=525\r\nEnd_Y=310\r\nCentre_Color=000205000\r\nBorder_Color=207207207\r\n"
    "Pen_Color=000000000\r\nLIST_INDEX=2\r\n";

TEST_F(PageEditor, PlaceBindMoveSaveAndReloadAfterARestart) {
    CDrawElement* lamp = Place(2, {100, 100});
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->ElementRect(), plat::Rect(100, 100, 135, 135));
    EXPECT_TRUE(lamp->isVisible());
    EXPECT_EQ(m_host.childAt(110, 110), nullptr) << "the element lets the pointer through to the page";
    CDrawElement* text = Place(1, {300, 100});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->ElementRect(), plat::Rect(300, 100, 405, 150));
    EXPECT_FALSE(plat::FileExists(ElementFilePath(PageFolder(), "CLamp"))) << "placing stores nothing";

    Mouse().Click({110, 110});
    Edit({110, 110}, BindLamp);
    Mouse().Click({310, 110});
    Edit({310, 110}, BindText);
    EXPECT_EQ(m_prompts.modalRuns.size(), 4u);
    EXPECT_EQ(lamp->m_deviceName, "Boiler House");
    EXPECT_EQ(lamp->m_channelName, "Pump");
    EXPECT_EQ(LampFile(),
              "[10001]\r\nDevice_ID=000123\r\nDigital_Channel=D02\r\nStart_X=100\r\nStart_Y=100\r\n"
              "End_X=135\r\nEnd_Y=135\r\nBright_Color=000255000\r\nDark_Color=000064000\r\n"
              "ALARM_TYPE=1\r\nENABLE_ALARM=20\r\nLIST_INDEX=1\r\n");

    // Move and Zoom: drag the lamp, and the text by its corner handle to a place and a size;
    // the text keeps its size, the tracker its page.
    m_host.Fire(HmiPageEditor::IDC_MOVE_AND_ZOOM);
    EXPECT_TRUE(m_host.Page().moveMode);
    EXPECT_FALSE(m_host.Page().viewMode);
    Mouse().Drag({110, 110}, {210, 160});
    EXPECT_EQ(lamp->ElementRect(), plat::Rect(200, 150, 235, 185));
    EXPECT_EQ(lamp->geometry(), QRect(200, 150, 35, 35));
    Mouse().Drag({350, 120}, {470, 280});
    EXPECT_EQ(text->ElementRect(), plat::Rect(420, 260, 525, 310));
    Mouse().Drag({521, 306}, {600, 380}); // the bottom-right handle
    EXPECT_EQ(text->ElementRect(), plat::Rect(420, 260, 525, 310));
    EXPECT_NE(LampFile(), SavedLamp) << "moving stores nothing until Move and Zoom ends";

    // The background: browse, OK.
    const std::string picture = MakeBackground();
    m_prompts.fileAnswers.push_back(picture);
    m_prompts.modalScripts.push_back([](plat::Dialog& d) {
        d.Fire(CBKgroundSetDlg::IDC_BROWSE);
        d.Fire(plat::IDOK);
    });
    m_host.Fire(HmiPageEditor::IDC_ADD_BACKGROUND);
    EXPECT_EQ(ReadBytes(plat::JoinPath(PageFolder(), "Background.ini")),
              "[BKGROUND]\r\nBKPATH=" + picture + "\r\n");

    EXPECT_TRUE(MatchesReference(m_host.grab().toImage(), "editor_move_and_zoom"));
    Mouse().DoubleClick({700, 400});
    EXPECT_FALSE(m_host.Page().moveMode);
    EXPECT_TRUE(m_host.Page().viewMode);
    EXPECT_EQ(LampFile(), SavedLamp);
    EXPECT_EQ(TextFile(), SavedText);
    EXPECT_TRUE(MatchesReference(m_host.grab().toImage(), "editor_saved_page"));
    EXPECT_TRUE(m_prompts.Texts().empty());

    // A restart: the page comes back from its files and shows what the loggers send.
    TestPageHost restarted;
    ResetHmiGlobals();
    restarted.editor->LoadHmiPage(0);
    restarted.editor->HideAllHmiElements();
    Open(restarted);
    ASSERT_EQ(restarted.Page().elements.size(), 2u);
    CDrawElement& lamp2 = *restarted.Page().elements[0];
    CDrawElement& text2 = *restarted.Page().elements[1];
    EXPECT_EQ(lamp2.ElementRect(), plat::Rect(200, 150, 235, 185));
    EXPECT_EQ(text2.ElementRect(), plat::Rect(420, 260, 525, 310));
    EXPECT_EQ(restarted.Page().backgroundPath, picture);
    LiveDataHistory[static_cast<std::size_t>(text2.m_listIndex)].push_back(Point("4711", "10:00:05"));
    lamp2.m_lampState = 1;
    restarted.editor->RefreshHmiElements();
    EXPECT_EQ(text2.m_valueText, "4711");
    EXPECT_TRUE(MatchesReference(restarted.grab().toImage(), "editor_reloaded_page"));
}

// A click closer to the page's right or bottom edge than the kind's amount moves in by it.
TEST_F(PageEditor, PlacementMovesInFromThePageEdges) {
    const struct {
        int kind;
        QPoint click;
        plat::Rect placed;
    } cases[] = {
        {5, {700, 200}, {480, 200, 730, 340}}, // bar chart 100 from the right: 220 further left
        {1, {700, 200}, {550, 200, 655, 250}}, // text: 150 further left
        {1, {300, 515}, {300, 485, 405, 535}}, // text 5 above the bottom: 30 higher
        {2, {790, 510}, {755, 475, 790, 510}}, // lamp in the corner
        {8, {100, 100}, {100, 100, 250, 310}},
    };
    for (const auto& c : cases) {
        CDrawElement* e = Place(c.kind, c.click);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ElementRect(), c.placed) << c.kind;
    }
}

TEST_F(PageEditor, ThirtyElementsAPage) {
    for (int i = 0; i < 29; ++i)
        ASSERT_NE(m_host.editor->CreateHmiElement(2, 40 + 20 * (i % 10), 60 + 40 * (i / 10)), nullptr);
    EXPECT_NE(Place(2, {600, 400}), nullptr);
    ASSERT_EQ(m_host.Page().elements.size(), 30u);
    m_host.Fire(HmiPageEditor::IDC_ADD_CHART);
    EXPECT_FALSE(m_host.Page().addPending);
    ASSERT_EQ(m_prompts.Boxes().size(), 1u);
    EXPECT_EQ(m_prompts.Boxes()[0].caption, "Corvane");
    EXPECT_EQ(m_prompts.Boxes()[0].style, plat::MB_OK | plat::MB_ICONERROR);
    EXPECT_EQ(m_prompts.modalRuns.size(), 1u) << "the chooser is not opened";
}

TEST_F(PageEditor, EscapeInTheChooserPlacesNothing) {
    m_prompts.modalScripts.push_back([](plat::Dialog& d) { d.OnCancel(); });
    m_host.Fire(HmiPageEditor::IDC_ADD_CHART);
    EXPECT_FALSE(m_host.Page().addPending);
    Mouse().Click({100, 100});
    EXPECT_TRUE(m_host.Page().elements.empty());
}

TEST_F(PageEditor, ALampDragsButKeepsItsSize) {
    CDrawElement* lamp = Place(16, {100, 100});
    m_host.Fire(HmiPageEditor::IDC_MOVE_AND_ZOOM);
    Mouse().Drag({133, 133}, {300, 300}); // by the corner handle
    EXPECT_EQ(lamp->ElementRect(), plat::Rect(100, 100, 135, 135));
    Mouse().Drag({117, 117}, {5, 555}); // past the page's left and bottom edges
    EXPECT_EQ(lamp->ElementRect(), plat::Rect(0, 485, 35, 520));
}

TEST_F(PageEditor, TheTrackerResizesWithinTheKindsLimits) {
    CDrawElement* chart = Place(6, {100, 100});
    m_host.Fire(HmiPageEditor::IDC_MOVE_AND_ZOOM);
    Mouse().Drag({346, 236}, {600, 500}); // bottom-right handle: at most 400 x 300
    EXPECT_EQ(chart->ElementRect(), plat::Rect(100, 100, 500, 400));
    Mouse().Drag({496, 396}, {120, 120}); // at least 250 x 140
    EXPECT_EQ(chart->ElementRect(), plat::Rect(100, 100, 350, 240));
}

TEST_F(PageEditor, OfOverlappingElementsTheLaterIsSelected) {
    CDrawElement* first = Place(8, {100, 100});
    CDrawElement* second = Place(8, {120, 120});
    Mouse().Click({130, 130});
    EXPECT_FALSE(first->m_selected);
    EXPECT_TRUE(second->m_selected);
    Mouse().Click({700, 450});
    EXPECT_FALSE(second->m_selected);
    EXPECT_EQ(m_host.Page().tracker.m_rect, second->ElementRect()) << "the tracker keeps its rectangle";
}

// An element never bound to a logger is not stored and is gone after a reload; a bound one is.
TEST_F(PageEditor, UnboundElementsAreNotStored) {
    Place(2, {100, 100});
    CDrawElement* bound = Place(2, {200, 100});
    bound->m_deviceId = "000123";
    m_host.Fire(HmiPageEditor::IDC_MOVE_AND_ZOOM);
    Mouse().DoubleClick({600, 400});
    const std::string file = LampFile();
    EXPECT_EQ(file.find("[10001]"), std::string::npos);
    EXPECT_NE(file.find("[10002]"), std::string::npos);
}

TEST_F(PageEditor, CancelWritesNothingDeleteRemovesSectionHistoryAndId) {
    CDrawElement* lamp = Place(2, {100, 100});
    Mouse().Click({110, 110});
    Edit({110, 110}, BindLamp);
    const std::string stored = LampFile();
    LiveDataHistory[1].push_back(Point("1", "10:00:00"));

    Edit({110, 110}, [](plat::Dialog& d) {
        Choose(d, CSetiKOProperities::IDC_CHANNEL_LIST, "D03-Alarm");
        d.Fire(plat::IDCANCEL);
    });
    EXPECT_EQ(lamp->m_channel, "D02");
    EXPECT_EQ(LampFile(), stored);

    Edit({110, 110}, [](plat::Dialog& d) { d.Fire(CSetiKOProperities::IDC_DELETE); });
    EXPECT_TRUE(m_host.Page().elements.empty());
    EXPECT_EQ(LampFile(), "");
    EXPECT_TRUE(LiveDataHistory[1].empty());
    EXPECT_TRUE(HmiElementIds.empty());
    EXPECT_EQ(m_host.editor->CreateHmiElement(2, 10, 50)->m_elementId, "10001");
}

// Leaving HMI mode: every section goes and the background path is emptied.
TEST_F(PageEditor, ClearingThePageErasesItsStore) {
    Place(2, {100, 100});
    Mouse().Click({110, 110});
    Edit({110, 110}, BindLamp);
    Place(1, {300, 100});
    Mouse().Click({310, 110});
    Edit({310, 110}, BindText);
    m_host.editor->SaveHmiBackground("/pictures/plant.bmp");
    m_host.Fire(HmiPageEditor::IDC_MOVE_AND_ZOOM);

    m_host.editor->ClearHmiBackground();
    m_host.editor->ClearHmiPage();
    EXPECT_TRUE(m_host.Page().elements.empty());
    EXPECT_FALSE(m_host.Page().moveMode);
    EXPECT_TRUE(m_host.Page().viewMode);
    EXPECT_TRUE(m_host.Page().backgroundPath.empty());
    EXPECT_EQ(LampFile(), "");
    EXPECT_EQ(TextFile(), "");
    EXPECT_EQ(ReadBytes(plat::JoinPath(PageFolder(), "Background.ini")), "[BKGROUND]\r\nBKPATH=\r\n");
    EXPECT_TRUE(HmiElementIds.empty());
}

// Apply shows the picture at once; Cancel puts the former one back, OK keeps and stores it.
TEST_F(PageEditor, BackgroundApplyCancelAndOk) {
    m_host.Page().backgroundPath = "/pictures/old.bmp";
    std::string shownDuringRun;
    m_prompts.fileAnswers.push_back("/pictures/new.bmp");
    m_prompts.modalScripts.push_back([&](plat::Dialog& d) {
        EXPECT_EQ(d.GetItemText(CBKgroundSetDlg::IDC_PATH), "/pictures/old.bmp");
        d.Fire(CBKgroundSetDlg::IDC_BROWSE);
        d.Fire(CBKgroundSetDlg::IDC_APPLY);
        shownDuringRun = m_host.Page().backgroundPath;
        d.Fire(plat::IDCANCEL);
    });
    m_host.Fire(HmiPageEditor::IDC_ADD_BACKGROUND);
    EXPECT_EQ(shownDuringRun, "/pictures/new.bmp");
    EXPECT_EQ(m_host.Page().backgroundPath, "/pictures/old.bmp");
    EXPECT_FALSE(plat::FileExists(plat::JoinPath(PageFolder(), "Background.ini")));

    // A path typed by hand serves as well.
    m_prompts.modalScripts.push_back([](plat::Dialog& d) {
        d.SetItemText(CBKgroundSetDlg::IDC_PATH, "/pictures/typed.bmp");
        d.Fire(CBKgroundSetDlg::IDC_PATH, plat::Notify::EditChange);
        d.Fire(plat::IDOK);
    });
    m_host.Fire(HmiPageEditor::IDC_ADD_BACKGROUND);
    EXPECT_EQ(m_host.Page().backgroundPath, "/pictures/typed.bmp");
    EXPECT_EQ(ReadBytes(plat::JoinPath(PageFolder(), "Background.ini")),
              "[BKGROUND]\r\nBKPATH=/pictures/typed.bmp\r\n");
}

// The page reads its background file once for each new path, however often it is painted.
TEST_F(PageEditor, TheBackgroundIsReadOncePerChange) {
    const std::string picture = MakeBackground();
    HmiBackground background;
    QImage canvas(200, 100, QImage::Format_RGB32);
    for (int i = 0; i < 5; ++i) {
        plat::Dc dc(&canvas);
        background.Draw(dc, plat::Rect(0, 0, 200, 100), picture, plat::RGB(6, 6, 6));
    }
    EXPECT_EQ(background.Loads(), 1);
    EXPECT_NE(plat::FromQRgb(canvas.pixel(100, 5)), plat::RGB(6, 6, 6));
    {
        plat::Dc dc(&canvas);
        background.Draw(dc, plat::Rect(0, 0, 200, 100), plat::JoinPath(m_folder, "missing.bmp"),
                        plat::RGB(6, 6, 6));
    }
    EXPECT_EQ(background.Loads(), 2);
    EXPECT_EQ(plat::FromQRgb(canvas.pixel(100, 5)), plat::RGB(6, 6, 6));
}

// A profile's page is shown and hidden whole; only the current profile is refreshed.
TEST_F(PageEditor, PagesOfTheProfilesShowApart) {
    Place(2, {100, 100});
    CurrentLiveProfile = 1;
    CDrawElement* other = m_host.editor->CreateHmiElement(1, 200, 200);
    m_host.editor->HideAllHmiElements();
    m_host.editor->ShowHmiElements(1, true);
    EXPECT_FALSE(m_host.Page(0).elements[0]->isVisible());
    EXPECT_TRUE(other->isVisible());
    LiveDataHistory[static_cast<std::size_t>(other->m_listIndex)].push_back(Point("12", "10:00:00"));
    m_host.editor->RefreshHmiElements();
    EXPECT_EQ(other->m_valueText, "12");
}

} // namespace
