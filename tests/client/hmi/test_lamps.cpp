// The lamps and their property dialog: the picture of each state, the dialog driven through
// its lists, buttons and buzzer field, and the section the page stores after it.
#include "HmiTestSupport.h"

#include "client/hmi/CLamp.h"
#include "client/hmi/CRelayOutLamp.h"
#include "client/hmi/CRelayOutLampEx.h"
#include "client/hmi/CSetiKOProperities.h"
#include "client/hmi/ElementFiles.h"
#include "client/hmi/HmiPictures.h"
#include "platform/gdi/Resources.h"

using namespace hmitest;
using D = CSetiKOProperities;

namespace {

// Drives the lamps' property dialog through scripted clicks and checks what it leaves in its
// public fields, then follows one confirmed lamp into its stored section, and last compares each
// state with its picture. A script runs inside DoModal, so values captured by reference are read
// after the dialog has returned. The loggers added in SetUp differ on purpose: one has named
// channels, one default names, and one stands only in the device book. The tests rely on that
// difference for what the channel list shows, and on a logger and channel being chosen before OK
// is accepted.
class LampDialog : public HmiFixture {
protected:
    // The base SetUp runs first because the loggers are added on top of its state. The ASSERT_TRUE
    // ends the set-up with a fatal failure if the book refuses the entry, and the test body is
    // then not run.
    void SetUp() override {
        HmiFixture::SetUp();
        AddNamedLogger("000123", "Boiler House");
        AddLogger("000777", "Pump Station"); // its channels carry the default names
        ASSERT_TRUE(AddDeviceBookEntry("AB12", "Unnamed", "Kelmar", "1", "2", "127.0.0.1", "5000"));
    }
    // Runs the dialog as a lamp's EditProperties does, with the script as the person.
    int Run(D& dlg, std::function<void(D&)> script) {
        // The script is queued before DoModal, which runs it. The cast to a reference throws
        // std::bad_cast if a different dialog comes up, so a script can't work on the wrong one.
        m_prompts.modalScripts.push_back([script](plat::Dialog& d) { script(dynamic_cast<D&>(d)); });
        return dlg.DoModal();
    }
};

// The text "NULL" stands for no logger and no channel: no row is selected (-1) and no channels are
// listed. OK is then refused with one message and the dialog stays open, so the script has to
// leave by Cancel.
TEST_F(LampDialog, ANewLampChoosesNothingAndIsAskedForItsChannel) {
    D dlg;
    dlg.m_deviceId = "NULL";
    dlg.m_channel = "NULL";
    std::vector<std::string> devices, channels;
    const int result = Run(dlg, [&](D& d) {
        devices = ListLines(d, D::IDC_DEVICE_LIST);
        channels = ListLines(d, D::IDC_CHANNEL_LIST);
        EXPECT_EQ(d.ItemAs<QListWidget>(D::IDC_DEVICE_LIST)->currentRow(), -1);
        d.Fire(plat::IDOK);
        EXPECT_TRUE(d.IsRunning());
        d.Fire(plat::IDCANCEL);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(devices,
              (std::vector<std::string>{"AB12-Unnamed", "000777-Pump Station", "000123-Boiler House"}));
    EXPECT_TRUE(channels.empty());
    EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{"Please fill in ID/CH."}));
}

// D01 is taken as an open-input alarm, the other inputs as closed-input ones; the buttons
// change it afterwards.
TEST_F(LampDialog, TheChannelSetsTheAlarmTypeAndTheButtonsChangeIt) {
    D dlg;
    dlg.m_deviceId = "000123";
    dlg.m_channel = "D03";
    std::vector<std::string> channels;
    std::vector<int> types;
    Run(dlg, [&](D& d) {
        channels = ListLines(d, D::IDC_CHANNEL_LIST);
        // Rows count from 0, so the preset D03 is row 2 of D01, D02, D03.
        EXPECT_EQ(d.ItemAs<QListWidget>(D::IDC_CHANNEL_LIST)->currentRow(), 2);
        Choose(d, D::IDC_CHANNEL_LIST, "D01-Door");
        types.push_back(d.m_alarmType);
        Choose(d, D::IDC_CHANNEL_LIST, "D02-Pump");
        types.push_back(d.m_alarmType);
        // D02 has just set type 1; the button puts it back to 0 without changing the channel,
        // which gives the recorded 0, 1, 0.
        d.Fire(D::IDC_OPEN_LOSS);
        types.push_back(d.m_alarmType);
        EXPECT_EQ(d.ItemAs<plat::ImageButton>(D::IDC_OPEN_LOSS)->NormalImage(),
                  plat::LoadBitmapResource(hmipic::OpenLossBlue));
        // Only the leading digits count: "12a" is accepted and comes out as 12 seconds.
        d.SetItemText(D::IDC_BUZZER, "12a");
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(channels, (std::vector<std::string>{"D01-Door", "D02-Pump", "D03-Alarm"}));
    EXPECT_EQ(types, (std::vector<int>{0, 1, 0}));
    // The list line "D02-Pump" is taken apart into the channel and its name. The logger's name is
    // filled in as well, although the test set only its ID.
    EXPECT_EQ(dlg.m_channel, "D02");
    EXPECT_EQ(dlg.m_channelName, "Pump");
    EXPECT_EQ(dlg.m_deviceName, "Boiler House");
    EXPECT_EQ(dlg.m_alarmSoundSeconds, 12);
    EXPECT_FALSE(dlg.m_deleteRequested);
}

// Both ends of the range, 0 and 99, are accepted, while -1 and 100 are refused. An empty field
// gets a message of its own.
TEST_F(LampDialog, TheBuzzerTimerIsChecked) {
    const struct {
        const char* text;
        const char* refusal; // nullptr: accepted
    } cases[] = {{"100", "Buzzer Timer should be within 0 and 99 seconds."},
                 {"-1", "Buzzer Timer should be within 0 and 99 seconds."},
                 {"", "Please fill in Buzzer Timer."},
                 {"0", nullptr},
                 {"99", nullptr}};
    for (const auto& c : cases) {
        // The prompts are emptied for each case, since the check below expects exactly one
        // message.
        m_prompts.Clear();
        D dlg;
        dlg.m_deviceId = "000123";
        dlg.m_channel = "D02";
        bool stillOpen = false;
        Run(dlg, [&](D& d) {
            d.SetItemText(D::IDC_BUZZER, c.text);
            d.Fire(plat::IDOK);
            stillOpen = d.IsRunning();
        });
        EXPECT_EQ(stillOpen, c.refusal != nullptr) << c.text;
        if (c.refusal) {
            EXPECT_EQ(m_prompts.Texts(), (std::vector<std::string>{c.refusal})) << c.text;
        }
    }
}

// The lamp type is set before the dialog runs and makes it list outputs instead of inputs. With
// default names a line repeats the channel, as in "O02-O02". The alarm button has no effect here:
// the type stays 1, where an ordinary lamp would go to 0.
TEST_F(LampDialog, ARelayLampListsOutputsWithoutAlarmSettings) {
    D dlg;
    dlg.m_deviceId = "000777";
    dlg.m_channel = "O02";
    dlg.m_lampType = D::RelayLamp;
    dlg.m_alarmType = 1;
    Run(dlg, [&](D& d) {
        EXPECT_EQ(ListLines(d, D::IDC_CHANNEL_LIST),
                  (std::vector<std::string>{"O01-O01", "O02-O02", "O03-O03", "O04-O04"}));
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_BUZZER));
        EXPECT_FALSE(d.IsItemEnabled(D::IDC_ALARM_TYPE_LABEL));
        d.Fire(D::IDC_OPEN_LOSS);
        EXPECT_EQ(d.m_alarmType, 1);
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(dlg.m_channel, "O02");
}

// A logger the channel-name book has no entry for lists no channels, not those of the logger
// looked at before.
TEST_F(LampDialog, ALoggerWithoutChannelNamesListsNone) {
    D dlg;
    dlg.m_deviceId = "000123";
    dlg.m_channel = "D01";
    std::vector<std::string> channels;
    Run(dlg, [&](D& d) {
        Choose(d, D::IDC_DEVICE_LIST, "AB12-Unnamed");
        channels = ListLines(d, D::IDC_CHANNEL_LIST);
        EXPECT_EQ(d.m_deviceId, "AB12") << "an ID of any length is taken whole";
        EXPECT_EQ(d.m_channel, "");
        // With the channel empty OK doesn't close the dialog; Delete does without one, and only
        // sets the flag for the caller to act on.
        d.Fire(plat::IDOK);
        EXPECT_TRUE(d.IsRunning());
        d.Fire(D::IDC_DELETE);
    });
    EXPECT_TRUE(channels.empty());
    EXPECT_TRUE(dlg.m_deleteRequested);
}

// The page stores what the dialog confirmed, byte for byte; the history list is not touched.
TEST_F(LampDialog, TheConfirmedLampIsStored) {
    TestPageHost host;
    CDrawElement* relay = host.editor->CreateHmiElement(17, 300, 200);
    ASSERT_NE(relay, nullptr);
    // EditSelectedHmiElement works on the selected element, so the mark takes the place of a click
    // on the page.
    relay->m_selected = true;
    LiveDataHistory[1].push_back(Point("0", "10:00:00"));
    m_prompts.modalScripts.push_back([](plat::Dialog& d) {
        Choose(d, D::IDC_DEVICE_LIST, "000123-Boiler House");
        Choose(d, D::IDC_CHANNEL_LIST, "O02-Heater");
        d.SetItemText(D::IDC_BUZZER, "0");
        d.Fire(plat::IDOK);
    });
    host.editor->EditSelectedHmiElement();
    // The section is named after the element's ID. The end corner is the start plus the 35 x 35
    // size: 300 + 35 = 335 and 200 + 35 = 235.
    EXPECT_EQ(
        ReadBytes(ElementFilePath(PageFolder(), "CRelayOutLampEx")),
        "[10001]\r\nDevice_ID=000123\r\nDigital_Channel=O02\r\nStart_X=300\r\nStart_Y=200\r\nEnd_X=335\r\n"
        "End_Y=235\r\nBright_Color=000255000\r\nDark_Color=000064000\r\nALARM_TYPE=1\r\nENABLE_ALARM=0\r\n"
        "LIST_INDEX=1\r\n");
    EXPECT_EQ(relay->m_channelName, "Heater");
    EXPECT_EQ(LiveDataHistory[1].size(), 1u);
}

TEST_F(LampDialog, PicturesByState) {
    CLamp lamp;
    CRelayOutLamp relay;
    EXPECT_EQ(lamp.PictureOf(0), hmipic::LampGrey);
    EXPECT_EQ(lamp.PictureOf(1), hmipic::LampGreen);
    EXPECT_EQ(lamp.PictureOf(2), hmipic::LampAlarm);
    EXPECT_EQ(lamp.PictureOf(3), hmipic::LampRed);
    // A state beyond the known ones, such as 7, falls back to the same red picture as state 3.
    EXPECT_EQ(lamp.PictureOf(7), hmipic::LampRed);
    EXPECT_EQ(relay.PictureOf(2), hmipic::PowerButtonRed);
    EXPECT_EQ(relay.PictureOf(3), 0) << "a relay lamp in any other state draws nothing";
    // Every picture is there, 35 x 35, its corners transparent black, the alarm ones dark red.
    for (int id = hmipic::LampGrey; id <= hmipic::SwitchOn; ++id) {
        const QImage picture = plat::LoadBitmapResource(id);
        // The size is asserted before the corner pixel is read, so a picture that failed to load
        // ends the test here. The loop also needs the picture numbers to run without a gap.
        ASSERT_EQ(picture.size(), QSize(35, 35)) << id;
        const bool alarm = id == hmipic::LampAlarm || id == hmipic::FlatLampAlarm;
        EXPECT_EQ(plat::FromQRgb(picture.pixel(0, 0)), alarm ? plat::RGB(120, 0, 0) : plat::RGB(0, 0, 0))
            << id;
    }
}

} // namespace
