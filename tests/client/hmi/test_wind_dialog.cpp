// The wind element's property dialog driven through its three lists, buzzer field, limit rows
// and buttons, and the wind section the page stores after it.
#include "HmiTestSupport.h"

#include "client/hmi/CSelchDisplayDlg.h"
#include "client/hmi/CWind.h"
#include "client/hmi/ElementFiles.h"

#include <QSlider>

using namespace hmitest;
using D = CSelchDisplayDlg;

namespace {

// Two loggers serve these tests: 000123 offers four named analog channels, while AB12 is in the
// device book without channel names.
class WindDialog : public HmiFixture {
protected:
    void SetUp() override {
        HmiFixture::SetUp();
        AddNamedLogger("000123", "Boiler House");
        ASSERT_TRUE(AddDeviceBookEntry("AB12", "Unnamed", "Kelmar", "1", "2", "127.0.0.1", "5000"));
    }
    // Runs the dialog on a wind element's settings as its EditProperties does.
    int Run(CWind& wind, std::function<void(D&)> script) {
        // The script is copied into the queued wrapper, so it stays valid until the dialog opens.
        // The cast to a reference throws if the dialog that opens is of another class.
        m_prompts.modalScripts.push_back([script](plat::Dialog& d) { script(dynamic_cast<D&>(d)); });
        return wind.EditProperties();
    }
    // The logger has to be chosen first: choosing one fills the channel lists and empties both
    // channels, so channels picked earlier would be lost.
    static void Bind(D& d) {
        Choose(d, D::IDC_DEVICE_LIST, "000123-Boiler House");
        Choose(d, D::IDC_SPEED_LIST, "A03-Wind Speed");
        Choose(d, D::IDC_DIRECTION_LIST, "A04-Wind Direction");
    }
};

// Speed and direction may not share a channel. With A03 in both, one prompt appears and the dialog
// stays open; once the direction is A04, the second OK is accepted and the page is stored.
TEST_F(WindDialog, BindsSpeedAndDirectionAndIsStored) {
    TestPageHost host;
    CDrawElement* wind = host.editor->CreateHmiElement(9, 100, 100);
    wind->m_selected = true;
    std::vector<std::string> speeds;
    m_prompts.modalScripts.push_back([&](plat::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), "Corvane");
        EXPECT_EQ(d.GetItemText(D::IDC_MAX), "120.0");
        EXPECT_EQ(d.GetItemText(D::IDC_DIR_MAX), "360.0");
        Choose(d, D::IDC_DEVICE_LIST, "000123-Boiler House");
        speeds = ListLines(d, D::IDC_SPEED_LIST);
        Choose(d, D::IDC_SPEED_LIST, "A03-Wind Speed");
        Choose(d, D::IDC_DIRECTION_LIST, "A03-Wind Speed");
        d.Fire(plat::IDOK);
        Choose(d, D::IDC_DIRECTION_LIST, "A04-Wind Direction");
        d.SetItemText(D::IDC_BUZZER, "5");
        d.Fire(plat::IDOK);
    });
    host.editor->EditSelectedHmiElement();
    // The speed list offers every named analog channel of the logger, not just the one named for
    // wind speed.
    EXPECT_EQ(speeds,
              (std::vector<std::string>{"A01-Flow", "A02-Level", "A03-Wind Speed", "A04-Wind Direction"}));
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"Channel is in use, please select another channel."}));
    // Limits are written five characters wide, as 0.000, 20.00 and 120.0, and colours as three
    // digits for each part. Analog_Channel holds the speed channel, Analog_ChannelEx the direction
    // channel, and the buzzer's 5 seconds become ENABLE_SOUND.
    EXPECT_EQ(
        ReadBytes(ElementFilePath(PageFolder(), "CWind")),
        "[10001]\r\nDevice_ID=000123\r\nAnalog_Channel=A03\r\nAnalog_ChannelEx=A04\r\nStart_X=100\r\n"
        "Start_Y=100\r\nEnd_X=250\r\nEnd_Y=240\r\nMax_Limit=120.0\r\nMin_Limit=0.000\r\nHigh_Limit=100.0\r\n"
        "Low_Limit=20.00\r\nMax_LimitE=360.0\r\nMin_LimitE=0.000\r\nH-Alarm_Color=250000000\r\n"
        "L-Alarm_Color=051107225\r\nNomal_Color=050205050\r\nText_Color=255255255\r\nLIST_INDEX=1\r\n"
        "ENABLE_SOUND=5\r\n");
    EXPECT_EQ(wind->m_channelExName, "Wind Direction");
}

// Each case presses OK once and expects one message at most, so the first failed check must end
// the attempt. The third case shows the order: with 50, 50 and 40 the high alarm lies outside the
// limits too, yet only the message about the minimum appears. Equal values are refused as well,
// such as a high alarm of 120 under a maximum of 120.
TEST_F(WindDialog, ChecksInTheirOrder) {
    const struct {
        const char *max, *min, *high, *dirMax, *dirMin, *buzzer;
        const char* refusal;
        const char* correctedMax; // the speed maximum edit after the refusal, if set
        const char* correctedDirMax;
    } cases[] = {
        {"120", "0", "100", "360", "0", "100", "Buzzer Timer should be within 0 and 99 seconds.", nullptr,
         nullptr},
        {"120", "0", "100", "360", "0", "", "Please fill in Buzzer Timer.", nullptr, nullptr},
        {"50", "50", "40", "360", "0", "0", "Wind speed Min value must be less than Max values!", nullptr,
         nullptr},
        {"120", "0", "120", "360", "0", "0", "High Alarm Value must be within Max and Min values!", nullptr,
         nullptr},
        {"120", "0", "100", "10", "10", "0", "Wind direction Min value must be Less than Min values!",
         nullptr, nullptr},
        {"150", "0", "100", "360", "0", "0", "Wind speed Max value should be within 0 and 120.", "120.0",
         nullptr},
        {"120", "0", "100", "400", "0", "99", "Wind direction Max value should be within 0 and 360.", nullptr,
         "360.0"},
        {"120", "0", "100", "360", "0", "99", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Prompts gathered by the case before would otherwise count against this one.
        m_prompts.Clear();
        CWind wind;
        // Logger and both channels are set beforehand, so OK does not stop at "Please fill in
        // ID/CH." and reaches the checks under test.
        wind.m_deviceId = "000123";
        wind.m_channel = "A03";
        wind.m_channelEx = "A04";
        std::string maxAfter, dirMaxAfter;
        bool stillOpen = false;
        Run(wind, [&](D& d) {
            d.SetItemText(D::IDC_MAX, c.max);
            d.SetItemText(D::IDC_MIN, c.min);
            d.SetItemText(D::IDC_HIGH, c.high);
            d.SetItemText(D::IDC_DIR_MAX, c.dirMax);
            d.SetItemText(D::IDC_DIR_MIN, c.dirMin);
            d.SetItemText(D::IDC_BUZZER, c.buzzer);
            d.Fire(plat::IDOK);
            // Read straight after OK, while the script still runs: a refusal leaves the dialog
            // open and an accepted OK ends it.
            stillOpen = d.IsRunning();
            maxAfter = d.GetItemText(D::IDC_MAX);
            dirMaxAfter = d.GetItemText(D::IDC_DIR_MAX);
        });
        EXPECT_EQ(stillOpen, c.refusal != nullptr) << c.max << " " << c.dirMax;
        if (c.refusal) {
            EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{c.refusal}));
        } else {
            // The accepted case reaches the element itself, and its 99 seconds show that the upper
            // end of the buzzer's range is allowed.
            EXPECT_EQ(wind.m_maxLimit, 120.0);
            EXPECT_EQ(wind.m_alarmSoundSeconds, 99);
        }
        // A speed maximum of 150 is refused and the field then reads 120.0, the nearest allowed
        // value; a direction maximum of 400 becomes 360.0 in the same way.
        if (c.correctedMax) {
            EXPECT_EQ(maxAfter, c.correctedMax);
        }
        if (c.correctedDirMax) {
            EXPECT_EQ(dirMaxAfter, c.correctedDirMax);
        }
    }
}

TEST_F(WindDialog, StepButtonsAndTrackbars) {
    CWind wind;
    wind.m_deviceId = "000123";
    wind.m_channel = "A03";
    wind.m_channelEx = "A04";
    std::vector<std::string> seen;
    Run(wind, [&](D& d) {
        d.Fire(D::IDC_DIR_MAX_MINUS); // 360 with the minimum 0: 359
        seen.push_back(d.GetItemText(D::IDC_DIR_MAX));
        // With the minimum at 358, the step down gives 359, still one above the minimum.
        d.m_maxExText = "360";
        d.m_minExText = "358";
        d.Fire(D::IDC_DIR_MAX_MINUS); // the larger of 360 and 360, less 1
        seen.push_back(d.GetItemText(D::IDC_DIR_MAX));
        d.Fire(D::IDC_DIR_MAX_PLUS);
        d.Fire(D::IDC_DIR_MAX_PLUS); // the trackbar holds it at 360
        seen.push_back(d.GetItemText(D::IDC_DIR_MAX));
        // The speed maximum steps from 120 to 121.0 here; its range of 0 to 120 is applied when OK
        // is pressed.
        d.Fire(D::IDC_MAX_PLUS);
        seen.push_back(d.GetItemText(D::IDC_MAX));
        // The high alarm ends at 1.000, one above the minimum of 0, and not at the value asked
        // for.
        d.ItemAs<QSlider>(D::IDC_HIGH_SLIDER)->setValue(-5); // at or below the minimum's thumb
        seen.push_back(d.GetItemText(D::IDC_HIGH));
        d.Fire(D::IDC_CANCEL);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"359.0", "359.0", "360.0", "121.0", "1.000"}));
    // The steps changed only the dialog's own texts, so after Cancel the element still has its
    // direction maximum of 360.
    EXPECT_EQ(wind.m_maxLimitEx, 360.0) << "cancelled";
}

// Another logger empties both channels; one without channel names lists none.
TEST_F(WindDialog, AnotherLoggerEmptiesTheChannels) {
    CWind wind;
    Run(wind, [&](D& d) {
        Bind(d);
        Choose(d, D::IDC_DEVICE_LIST, "AB12-Unnamed");
        EXPECT_TRUE(ListLines(d, D::IDC_SPEED_LIST).empty());
        EXPECT_TRUE(ListLines(d, D::IDC_DIRECTION_LIST).empty());
        // Both channels are empty now, so OK is refused and the dialog stays open; the Delete that
        // follows is what closes it.
        d.Fire(plat::IDOK);
        EXPECT_EQ(d.m_channel, "");
        d.Fire(D::IDC_DELETE);
    });
    EXPECT_TRUE(m_prompts.Texts() == std::vector<std::string>{"Please fill in ID/CH."});
}

// The history list starts again for another channel and stays for new colours; the low limit,
// which the dialog does not show, is kept.
TEST_F(WindDialog, OnlyAChannelChangeEmptiesTheHistory) {
    CWind wind;
    // A value other than the usual 20.00, so that a dialog putting back the default would be
    // noticed at the end.
    wind.m_lowLimit = 7.5;
    LiveDataList& list = LiveDataHistory[static_cast<std::size_t>(wind.m_listIndex)];
    Run(wind, [](D& d) {
        Bind(d);
        d.Fire(plat::IDOK);
    });
    // Added only after the first run, because binding the channels there is itself a channel
    // change and would empty the list.
    list.push_back(Point("10", "10:00:00", "05-03-2024", "90"));
    m_prompts.colourAnswers.push_back(QColor(0, 0, 255));
    Run(wind, [](D& d) {
        d.Fire(D::IDC_TEXT_COLOUR);
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(wind.m_textColor, plat::RGB(0, 0, 255));
    EXPECT_EQ(list.size(), 1u);
    // Only the direction changes and the speed stays on A03: a change of either channel is enough
    // to start the history again.
    Run(wind, [](D& d) {
        Choose(d, D::IDC_DIRECTION_LIST, "A02-Level");
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(wind.m_channelEx, "A02");
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(wind.m_lowLimit, 7.5);
}

} // namespace
