// The text element: its boxes and text, the value it takes from its history list, and its
// property dialog driven through its lists and colour buttons.
#include "HmiTestSupport.h"

#include "client/hmi/CText.h"
#include "client/hmi/CTextproperity.h"
#include "client/hmi/ElementFiles.h"

using namespace hmitest;
using D = CTextproperity;

namespace {

// Every test starts with logger 000123 known by name, so the dialog tests can pick "000123-Boiler
// House" and find its named channels.
class TextElement : public HmiFixture {
protected:
    void SetUp() override {
        HmiFixture::SetUp();
        AddNamedLogger("000123", "Boiler House");
    }
};

// The value is shown as text, not read as a number, so "data error" appears unchanged. Six points
// and five updates leave one point: the updates drop older points but keep the newest, which
// therefore stays on show.
TEST_F(TextElement, ShowsTheNewestValueAsItStandsAndShortensItsList) {
    CText text;
    text.UpdateFromChannel(text.m_listIndex);
    EXPECT_EQ(text.m_valueText, "N.A.");
    LiveDataList& list = LiveDataHistory[static_cast<std::size_t>(text.m_listIndex)];
    for (int i = 0; i < 5; ++i)
        list.push_back(Point(std::to_string(i), "10:00:0" + std::to_string(i)));
    list.push_back(Point("data error", "10:00:09"));
    for (int i = 0; i < 5; ++i) {
        text.UpdateFromChannel(text.m_listIndex);
        EXPECT_EQ(text.m_valueText, "data error");
    }
    EXPECT_EQ(list.size(), 1u);
    // With its last point gone the element goes back to "N.A." and does not hold the old value.
    list.clear();
    text.UpdateFromChannel(text.m_listIndex);
    EXPECT_EQ(text.m_valueText, "N.A.");
}

TEST_F(TextElement, BoxesFromTheClientArea) {
    TestPageHost host;
    CDrawElement* e = host.editor->CreateHmiElement(1, 100, 100);
    auto* text = dynamic_cast<CText*>(e);
    ASSERT_NE(text, nullptr);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Page pixels are client pixels plus 100, as the element stands at (100, 100). So (101, 101)
    // is client (1, 1), in the 3-pixel border; (180, 104) is (80, 4), inside the inner box; and
    // (150, 140) is (50, 40), below the outer box that ends at 33.
    const QImage picture = host.grab().toImage();
    EXPECT_EQ(text->m_outerRect, plat::Rect(0, 0, 105, 33));
    EXPECT_EQ(text->m_innerRect, plat::Rect(3, 3, 102, 30));
    EXPECT_EQ(plat::FromQRgb(picture.pixel(101, 101)), plat::RGB(207, 207, 207));
    EXPECT_EQ(plat::FromQRgb(picture.pixel(180, 104)), plat::RGB(0, 205, 0));
    EXPECT_EQ(plat::FromQRgb(picture.pixel(150, 140)), plat::RGB(6, 6, 6))
        << "no box in the bottom 17 pixels";
}

TEST_F(TextElement, TheDialogBindsThePulseChannelAndTheColours) {
    TestPageHost host;
    CDrawElement* text = host.editor->CreateHmiElement(1, 100, 100);
    text->m_selected = true;
    // Answers are used in the order the buttons are fired: yellow goes to the data colour, stored
    // as Pen_Color, and the cancelled one to the border, which keeps 207207207.
    m_prompts.colourAnswers.push_back(QColor(255, 255, 0));
    m_prompts.colourAnswers.push_back(std::nullopt); // the chooser cancelled: the colour stays
    std::vector<std::string> channels;
    // The script must be queued before EditSelectedHmiElement, which opens the dialog and runs it.
    m_prompts.modalScripts.push_back([&](plat::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), "Corvane");
        d.Fire(plat::IDOK);
        EXPECT_TRUE(d.IsRunning()) << "no logger chosen yet";
        Choose(d, D::IDC_DEVICE_LIST, "000123-Boiler House");
        channels = ListLines(d, D::IDC_CHANNEL_LIST);
        Choose(d, D::IDC_CHANNEL_LIST, "P02-Counter");
        d.Fire(D::IDC_DATA_COLOUR);
        d.Fire(D::IDC_BORDER_COLOUR);
        d.Fire(plat::IDOK);
    });
    host.editor->EditSelectedHmiElement();
    EXPECT_EQ(channels, (std::vector<std::string>{"P01-Meter", "P02-Counter"}));
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"Please fill in ID/CH."}));
    // The file is compared right after the edit, so accepting the dialog must also store the page.
    EXPECT_EQ(
        ReadBytes(ElementFilePath(PageFolder(), "CText")),
        "[10001]\r\nDevice_ID=000123\r\nPulse_Channel=P02\r\nStart_X=100\r\nStart_Y=100\r\nEnd_X=205\r\n"
        "End_Y=150\r\nCentre_Color=000205000\r\nBorder_Color=207207207\r\nPen_Color=255255000\r\n"
        "LIST_INDEX=1\r\n");
    EXPECT_EQ(text->m_channelName, "Counter");
}

// Another channel starts afresh; other colours keep what is shown.
TEST_F(TextElement, AChannelChangeEmptiesTheListAColourChangeDoesNot) {
    CText text;
    text.m_deviceId = "000123";
    text.m_channel = "P01";
    // A reference into the shared store, so it shows directly what the dialog does to the
    // element's list.
    LiveDataList& list = LiveDataHistory[static_cast<std::size_t>(text.m_listIndex)];
    list.push_back(Point("17", "10:00:00"));
    text.UpdateFromChannel(text.m_listIndex);
    m_prompts.colourAnswers.push_back(QColor(1, 2, 3));
    m_prompts.modalScripts.push_back([](plat::Dialog& d) {
        d.Fire(D::IDC_CENTRE_COLOUR);
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(text.EditProperties(), ElementChanged);
    EXPECT_EQ(text.m_centreColor, plat::RGB(1, 2, 3));
    EXPECT_EQ(text.m_valueText, "17");
    EXPECT_EQ(list.size(), 1u);

    m_prompts.modalScripts.push_back([](plat::Dialog& d) {
        Choose(d, D::IDC_CHANNEL_LIST, "P02-Counter");
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(text.EditProperties(), ElementChanged);
    // No update runs between the dialog and this check: accepting the new channel itself resets
    // the shown text and empties the list.
    EXPECT_EQ(text.m_valueText, "N.A.");
    EXPECT_TRUE(list.empty());

    m_prompts.modalScripts.push_back([](plat::Dialog& d) { d.Fire(D::IDC_DELETE); });
    EXPECT_EQ(text.EditProperties(), ElementDeleted);
}

} // namespace
