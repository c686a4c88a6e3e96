// The analog element property dialog driven through its lists, buzzer field, limit edits, step
// buttons and trackbars, and the sections the page stores after it.
#include "HmiTestSupport.h"

#include "client/hmi/CTemperatureproperity.h"
#include "client/hmi/ElementFiles.h"
#include "client/hmi/ElementKinds.h"

#include <QSlider>

using namespace hmitest;
using D = CTemperatureproperity;

namespace {

// Each test queues a script in m_prompts.modalScripts and then opens the dialog, which runs the
// script against its controls. Dialogs opened through EditNew and Edit go by way of the page
// editor, so their results are read from the element, its history list and its stored file. Tests
// of the dialog alone build a D, fill it with Preset and call DoModal themselves. The script has
// to be queued before the dialog opens, and prompts raised meanwhile are collected in m_prompts.
class AnalogDialog : public HmiFixture {
protected:
    void SetUp() override {
        HmiFixture::SetUp();
        // Only 000123 gets channel names here. AB12 exists in the device book alone, which gives
        // the tests a second logger whose channel list stays empty.
        AddNamedLogger("000123", "Boiler House");
        ASSERT_TRUE(AddDeviceBookEntry("AB12", "Unnamed", "Kelmar", "1", "2", "127.0.0.1", "5000"));
        host = std::make_unique<TestPageHost>();
    }
    void TearDown() override {
        // The page host goes before the base fixture is torn down, so its elements do not outlive
        // the state they were made with.
        host.reset();
        HmiFixture::TearDown();
    }
    // An element of the kind on the page, selected, its dialog answered by the script.
    CDrawElement* EditNew(int kind, std::function<void(D&)> script) {
        CDrawElement* e = host->editor->CreateHmiElement(kind, 50, 60);
        // EditSelectedHmiElement takes no element argument and works on the selection, so the new
        // element has to be selected first.
        e->m_selected = true;
        Edit(script);
        return e;
    }
    void Edit(std::function<void(D&)> script) {
        // The script is captured by value because the queued lambda outlives this call's
        // parameter. The cast is to a reference, so a dialog of another class throws instead of
        // running the script on it.
        m_prompts.modalScripts.push_back([script](plat::Dialog& d) { script(dynamic_cast<D&>(d)); });
        host->editor->EditSelectedHmiElement();
    }
    static void Bind(D& d) {
        // The logger comes first because choosing it is what fills the channel list.
        Choose(d, D::IDC_DEVICE_LIST, "000123-Boiler House");
        Choose(d, D::IDC_CHANNEL_LIST, "A02-Level");
    }
    static void BindAndConfirm(D& d) {
        Bind(d);
        d.Fire(plat::IDOK);
    }
    static void SetLimits(D& d, const char* max, const char* min, const char* high, const char* low) {
        // These calls change the edits only; m_maxText and the other stored texts are not touched
        // here. Step buttons and a change of logger work from the stored texts, so the difference
        // matters.
        d.SetItemText(D::IDC_MAX, max);
        d.SetItemText(D::IDC_MIN, min);
        d.SetItemText(D::IDC_HIGH, high);
        d.SetItemText(D::IDC_LOW, low);
    }
    // A dialog on a bound element with the default limits, as an element opens it.
    static void Preset(D& dlg, const char* high = "100.0") {
        // With a logger and a channel already set, OK gets past the ID/CH check and reaches the
        // checks of limits and buzzer.
        dlg.m_deviceId = "000123";
        dlg.m_channel = "A01";
        dlg.m_maxText = "120.0";
        dlg.m_minText = "0.000";
        dlg.m_highText = high;
        dlg.m_lowText = "20.00";
    }
    std::string File(const char* className) const {
        return ReadBytes(ElementFilePath(PageFolder(), className));
    }

    std::unique_ptr<TestPageHost> host;
};

TEST_F(AnalogDialog, ANewElementIsBoundAndStored) {
    std::vector<std::string> channelsBefore, channelsAfter;
    CDrawElement* e = EditNew(12, [&](D& d) {
        EXPECT_EQ(d.ItemAs<QListWidget>(D::IDC_DEVICE_LIST)->currentRow(), -1);
        channelsBefore = ListLines(d, D::IDC_CHANNEL_LIST);
        EXPECT_EQ(d.GetItemText(D::IDC_MAX), "120.0");
        EXPECT_EQ(d.GetItemText(D::IDC_MIN), "0.000");
        EXPECT_EQ(d.GetItemText(D::IDC_HIGH), "100.0");
        EXPECT_EQ(d.GetItemText(D::IDC_LOW), "20.00");
        EXPECT_EQ(d.GetItemText(D::IDC_BUZZER), "20");
        // Refused for want of a logger. The dialog stays open, so the script can go on and press
        // OK twice more.
        d.Fire(plat::IDOK);
        Choose(d, D::IDC_DEVICE_LIST, "000123-Boiler House");
        channelsAfter = ListLines(d, D::IDC_CHANNEL_LIST);
        // A logger without a channel is refused with the same text, which is why the prompt is
        // expected twice.
        d.Fire(plat::IDOK);
        Choose(d, D::IDC_CHANNEL_LIST, "A02-Level");
        d.Fire(plat::IDOK);
    });
    EXPECT_TRUE(channelsBefore.empty());
    EXPECT_EQ(channelsAfter,
              (std::vector<std::string>{"A01-Flow", "A02-Level", "A03-Wind Speed", "A04-Wind Direction"}));
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"Please fill in ID/CH.", "Please fill in ID/CH."}));
    EXPECT_EQ(e->m_channelName, "Level");
    // The corner is the 50, 60 given to CreateHmiElement, and this kind's 150 by 210 size puts the
    // end at 200, 270. Colours are three digits a component, so 051107225 is 51, 107, 225.
    EXPECT_EQ(File("CGraduate"),
              "[10001]\r\nDevice_ID=000123\r\nAnalog_Channel=A02\r\nStart_X=50\r\nStart_Y=60\r\nEnd_X=200\r\n"
              "End_Y=270\r\nMax_Limit=120.0\r\nMin_Limit=0.000\r\nHigh_Limit=100.0\r\nLow_Limit=20.00\r\n"
              "H-Alarm_Color=250000000\r\nL-Alarm_Color=051107225\r\nNomal_Color=050205050\r\n"
              "Text_Color=255255255\r\nLIST_INDEX=1\r\nENABLE_SOUND=20\r\n");
}

TEST_F(AnalogDialog, LimitsAndBuzzerAreChecked) {
    // Each refused row breaks one rule. In 10, 50, 5, 60 the high limit 5 is below the maximum and
    // the low limit 60 above the minimum, so only the maximum against the minimum can refuse it.
    // Equal values are refused too, as 120 against 120 and 50 against 50 show.
    const struct {
        const char *max, *min, *high, *low, *buzzer;
        const char* refusal; // nullptr: accepted
    } cases[] = {
        {"120", "0", "120", "20", "20", "High Alarm Value must be within Max and Min values !"},
        {"120", "0", "100", "0", "20", "Low Alarm Value must be within Max and Min values !"},
        {"10", "50", "5", "60", "20", "Max Value must be greater than Min Value !"},
        {"50", "50", "40", "60", "20", "Max Value must be greater than Min Value !"},
        {"50", "10", "5", "60", "20", nullptr}, // no other order is asked for
        {"120", "0", "100", "20", "", "Please fill in Buzzer Timer."},
        {"120", "0", "100", "20", "100", "Buzzer Timer should be within 0 and 99 seconds."},
        {"120", "0", "100", "20", "-1", "Buzzer Timer should be within 0 and 99 seconds."},
        {"120", "0", "100", "20", "abc", nullptr}, // no digits: 0, no alarm sound
    };
    for (const auto& c : cases) {
        // Emptied for each row, so that the single box expected below belongs to this row.
        m_prompts.Clear();
        D dlg;
        Preset(dlg);
        // Capturing the row by reference works because DoModal runs the script within the same
        // pass of the loop.
        m_prompts.modalScripts.push_back([&](plat::Dialog& d) {
            SetLimits(dynamic_cast<D&>(d), c.max, c.min, c.high, c.low);
            d.SetItemText(D::IDC_BUZZER, c.buzzer);
            d.Fire(plat::IDOK);
        });
        const int result = dlg.DoModal();
        // The script presses OK once and never Cancel. A refused OK leaves the dialog open, and a
        // dialog still open when its script ends is expected to return IDCANCEL.
        EXPECT_EQ(result, c.refusal ? plat::IDCANCEL : plat::IDOK)
            << c.max << " " << c.min << " " << c.buzzer;
        if (c.refusal) {
            ASSERT_EQ(m_prompts.Boxes().size(), 1u);
            EXPECT_EQ(m_prompts.Boxes()[0].text, c.refusal);
        } else {
            // The text is kept as typed: 50 stays "50" and is not rewritten as "50.00".
            EXPECT_EQ(dlg.m_maxText, c.max);
            EXPECT_EQ(dlg.m_lowText, c.low);
        }
    }
    // The limit refusals are errors under the program's caption.
    m_prompts.Clear();
    D dlg;
    Preset(dlg);
    m_prompts.modalScripts.push_back([](plat::Dialog& d) {
        SetLimits(dynamic_cast<D&>(d), "100", "0", "100", "20");
        d.SetItemText(D::IDC_BUZZER, "5");
        d.Fire(plat::IDOK);
    });
    dlg.DoModal();
    ASSERT_EQ(m_prompts.Boxes().size(), 1u);
    EXPECT_EQ(m_prompts.Boxes()[0].caption, "Corvane");
    EXPECT_EQ(m_prompts.Boxes()[0].style, plat::MB_OK | plat::MB_ICONERROR);
}

TEST_F(AnalogDialog, StepButtonsWorkFromTheStoredTexts) {
    D dlg;
    Preset(dlg, "99999");
    std::vector<std::string> maxima;
    std::string high, min;
    m_prompts.modalScripts.push_back([&](plat::Dialog& d) {
        // From 120 each press takes off one, so entry i holds 119 - i: entry 110 is 9 and entry
        // 119 is 0. With the minimum at 0 the floor is -2, reached at entry 121, and the last
        // three presses change nothing.
        for (int i = 0; i < 125; ++i) {
            d.Fire(D::IDC_MAX_MINUS);
            maxima.push_back(d.GetItemText(D::IDC_MAX));
        }
        d.Fire(D::IDC_HIGH_PLUS);
        high = d.GetItemText(D::IDC_HIGH);
        // The field is set and not the edit, because the button steps from the stored text. -9999
        // already fills five characters and one less would need six, so the press is expected to
        // leave it.
        dynamic_cast<D&>(d).m_minText = "-9999";
        d.Fire(D::IDC_MIN_MINUS);
        min = d.GetItemText(D::IDC_MIN);
    });
    dlg.DoModal();
    EXPECT_EQ(maxima[0], "119.0");
    EXPECT_EQ(maxima[110], "9.000");
    EXPECT_EQ(maxima[119], "0.000");
    EXPECT_EQ(maxima[120], "-1.00");
    EXPECT_EQ(maxima[121], "-2.00");
    EXPECT_EQ(maxima.back(), "-2.00") << "never below the minimum less two";
    // The high limit's plus goes to at most the maximum less one plus one: the maximum, -2.
    EXPECT_EQ(high, "-2.00");
    EXPECT_EQ(min, "-9999");
}

TEST_F(AnalogDialog, TrackbarsKeepTheirOrder) {
    D dlg;
    Preset(dlg);
    m_prompts.modalScripts.push_back([&](plat::Dialog& d) {
        auto* max = d.ItemAs<QSlider>(D::IDC_MAX_SLIDER);
        auto* min = d.ItemAs<QSlider>(D::IDC_MIN_SLIDER);
        auto* high = d.ItemAs<QSlider>(D::IDC_HIGH_SLIDER);
        EXPECT_EQ(max->value(), 0) << "the thumbs start at 0";
        // The maximum is moved first because the other two thumbs are judged against its thumb,
        // which starts at 0 although the stored maximum is 120.0.
        max->setValue(50);
        EXPECT_EQ(d.GetItemText(D::IDC_MAX), "50.00");
        min->setValue(60); // not below the maximum's thumb: back to the stored minimum
        EXPECT_EQ(min->value(), 0);
        EXPECT_EQ(d.GetItemText(D::IDC_MIN), "0.000");
        high->setValue(70); // at or above the maximum's thumb: the stored maximum
        EXPECT_EQ(high->value(), 50);
        EXPECT_EQ(d.GetItemText(D::IDC_HIGH), "50.00");
        d.Fire(plat::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), plat::IDCANCEL);
}

// A typed limit counts at OK; choosing another logger puts the stored texts back.
TEST_F(AnalogDialog, TypedLimitsAndAnotherLogger) {
    CDrawElement* e = EditNew(8, [](D& d) {
        Bind(d);
        d.SetItemText(D::IDC_MAX, "150");
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(e->m_maxLimit, 150.0);
    // The first element made takes list 1, so this point shows whether the cancelled edit below
    // empties its history.
    LiveDataHistory[1].push_back(Point("1", "10:00:00"));
    Edit([](D& d) {
        d.SetItemText(D::IDC_MAX, "999");
        Choose(d, D::IDC_DEVICE_LIST, "AB12-Unnamed");
        EXPECT_EQ(d.GetItemText(D::IDC_MAX), "150.0");
        EXPECT_TRUE(ListLines(d, D::IDC_CHANNEL_LIST).empty()) << "no names of another logger";
        // The new logger has no channel chosen, so OK is refused and the dialog runs on until
        // Cancel, which leaves the element on its old logger.
        d.Fire(plat::IDOK);
        EXPECT_TRUE(d.IsRunning());
        d.Fire(plat::IDCANCEL);
    });
    EXPECT_EQ(e->m_deviceId, "000123");
    EXPECT_EQ(LiveDataHistory[1].size(), 1u);
}

// Colours alone keep the history; another channel empties it.
TEST_F(AnalogDialog, OnlyAChannelChangeEmptiesTheHistory) {
    CDrawElement* e = EditNew(6, BindAndConfirm);
    LiveDataList& list = LiveDataHistory[static_cast<std::size_t>(e->m_listIndex)];
    list.push_back(Point("1", "10:00:00"));
    // The answer is queued before the colour button is pressed, since the colour prompt takes it
    // during that press.
    m_prompts.colourAnswers.push_back(QColor(255, 128, 0));
    Edit([](D& d) {
        d.Fire(D::IDC_NORMAL_COLOUR);
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(e->m_normalColor, plat::RGB(255, 128, 0));
    EXPECT_EQ(list.size(), 1u);
    Edit([](D& d) {
        Choose(d, D::IDC_CHANNEL_LIST, "A03-Wind Speed");
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(e->m_channel, "A03");
    EXPECT_TRUE(list.empty());
    EXPECT_NE(File("CCurve").find("Nomal_Color=255128000\r\n"), std::string::npos);
}

// A limit the five-character edits cannot show comes back unchanged when left alone.
TEST_F(AnalogDialog, LimitsKeepTheirPrecision) {
    CDrawElement* e = EditNew(10, BindAndConfirm);
    // Set on the element directly, past the dialog. Both limits need more than five characters and
    // both show as "1234.", so comparing the shown texts would find the high limit equal to the
    // maximum and refuse it.
    e->m_maxLimit = 1234.5;
    e->m_highLimit = 1234.25;
    Edit([](D& d) {
        EXPECT_EQ(d.GetItemText(D::IDC_MAX), "1234.");
        d.Fire(plat::IDOK);
    });
    EXPECT_TRUE(m_prompts.Texts().empty()) << "the high limit is below the maximum";
    EXPECT_EQ(e->m_maxLimit, 1234.5);
    EXPECT_EQ(e->m_highLimit, 1234.25);
    EXPECT_NE(File("CMeter").find("Max_Limit=1234.5\r\nMin_Limit=0.000\r\nHigh_Limit=1234.25\r\n"),
              std::string::npos);
}

TEST_F(AnalogDialog, DeleteClosesWhateverTheFields) {
    EditNew(3, [](D& d) {
        // OK would refuse every one of these: the maximum 1 is below the minimum 5, the high limit
        // 9 above the maximum, the low limit 0 below the minimum, and the buzzer field empty. The
        // pointer EditNew returns is dropped because its element has been deleted.
        SetLimits(d, "1", "5", "9", "0");
        d.SetItemText(D::IDC_BUZZER, "");
        d.Fire(D::IDC_DELETE);
    });
    EXPECT_TRUE(host->Page().elements.empty());
    EXPECT_TRUE(m_prompts.Texts().empty());
}

} // namespace
