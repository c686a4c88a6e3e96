// The live view's setup dialogs driven through their controls as a person does, from the page
// that opens them: the split style and display mode choices, the LED cell setup, the chart cell
// setup and the cell settings overview, with the files they write compared byte for byte.
#include "LiveTestSupport.h"

#include "client/book/AddressBook.h"
#include "client/live/CLiveSetupChKDlg.h"
#include "client/live/CLiveSetupDlg.h"
#include "client/live/CLiveSetupKDlg.h"
#include "client/live/CSelectChartStyleDlg.h"
#include "client/live/CSelectPatternDlg.h"
#include "support/ReferencePicture.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

using namespace livetest;
using D = CLiveDataDlg;
using S = CLiveSetupDlg;
using L = CLiveSetupChKDlg;

// Selects the row and then sends the dialog the selection notification, which is what makes it
// fill the lists that depend on the choice, such as the channels of a device.
void Pick(plat::Dialog& d, int list, int row) {
    d.ItemAs<QListWidget>(list)->setCurrentRow(row);
    d.Fire(list, plat::Notify::SelChange);
}

// The texts come in row order, so an index into the result is also the row number for Pick.
std::vector<std::string> Lines(plat::Dialog& d, int list) {
    std::vector<std::string> lines;
    auto* widget = d.ItemAs<QListWidget>(list);
    for (int i = 0; i < widget->count(); ++i)
        lines.push_back(widget->item(i)->text().toStdString());
    return lines;
}

// The loss of focus matters: the range and limit edits are checked and taken over when they are
// left. Tests that want no such check, as for the alarm time, call SetItemText directly.
void Type(plat::Dialog& d, int edit, const std::string& text) {
    d.SetItemText(edit, text);
    d.Fire(edit, plat::Notify::KillFocus);
}

// The fixture has two devices, with named channels for 100001 only, and opens the page with
// profile 0 as a split screen. Tests queue a script first and then open the dialog, because a
// modal dialog does not return until it has ended.
class Dialogs : public LiveFixture {
protected:
    void SetUp() override {
        LiveFixture::SetUp();
        // The devices are added in descending order on purpose: the dialogs list them by id, so
        // row 0 is 100001, the boiler house, and row 1 is 100002.
        ASSERT_TRUE(
            AddDeviceBookEntry("100002", "Cold store", "WIFI", "520617", "471302", "127.0.0.1", "5102"));
        ASSERT_TRUE(
            AddDeviceBookEntry("100001", "Boiler house", "WIFI", "520617", "471302", "127.0.0.1", "5101"));
        ASSERT_TRUE(AddChannelBookEntry("100001"));
        DeviceChannelNames names;
        names.DeviceId = "100001";
        names.AnalogNames = DefaultChannelList('A', 11);
        // A list is made of entries such as "A01:A01;", an id and a name. The 7 characters
        // replaced here are the first entry without its semicolon, which gives A01 a name of its
        // own.
        names.AnalogNames.replace(names.AnalogNames.find("A01:A01"), 7, "A01:Flow temp");
        // Two default entries of 8 characters each make 16, so substr(16) starts at D03, and the
        // two named inputs in front replace D01 and D02. The list still has 11 entries.
        names.DigitalNames = "D01:Door;D02:Alarm;" + DefaultChannelList('D', 11).substr(16);
        names.RelayNames = "O01:Pump;O02:Siren;O03:O03;O04:O04;";
        names.PulseNames = DefaultChannelList('P', 8);
        ASSERT_TRUE(ModifyChannelBookEntry(names));
        WriteProfileFile("ChartMode.ini", "[Mode0]\r\nChart_Mode=0\r\n");
        Command(5);
        Command(7);
        Paint();
    }
    // Runs `script` in the next modal dialog, which it receives as its own class.
    template <class Dlg> void Next(std::function<void(Dlg&)> script) {
        // The script is copied into the queue, since it runs later, when the next dialog opens. If
        // that dialog is of another class, the assertion fails the test and leaves just this
        // lambda, so the script is not run on the wrong dialog.
        m_prompts->modalScripts.push_back([script](plat::Dialog& d) {
            auto* dialog = dynamic_cast<Dlg*>(&d);
            ASSERT_NE(dialog, nullptr);
            script(*dialog);
        });
    }
    // Five pixels inside the row's top left corner, so the point hits the row itself and not its
    // border.
    QPoint LedRowPoint(int row) {
        const plat::Rect r = Page().LedRowRect(row);
        return QPoint(r.left + 5, r.top + 5);
    }
    QPoint PanePoint(int pane) {
        const plat::Rect& r = Page().PaneRect(pane);
        return QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
    }
    // Panes count from 0 here and in the file names, while the dialog's title counts from 1:
    // Chart0.ini belongs to "Chart 1 Setup". The folder is that of profile 0.
    std::string ChartFile(int pane) const {
        return ProfileFile("ChartFolder0/Chart" + std::to_string(pane) + ".ini");
    }
};

// ---------------------------------------------------------------- split style, display mode

TEST_F(Dialogs, TheColourButtonsOfTheChartSetupShowTheirWholeText) {
    CLiveSetupDlg dialog(&Page());
    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        d.grab(); // painted in its colours, as shown
        // Each label beside its button, its text whole.
        for (const auto& [labelId, buttonId] :
             {std::pair{S::IDC_HIGH_COLOUR_LABEL, S::IDC_HIGH_COLOUR},
              std::pair{S::IDC_LOW_COLOUR_LABEL, S::IDC_LOW_COLOUR},
              std::pair{S::IDC_CHANNEL_COLOUR_LABEL, S::IDC_CHANNEL_COLOUR}}) {
            auto* label = d.ItemAs<QLabel>(labelId);
            ASSERT_NE(label, nullptr);
            // The text width in the label's own font is compared with the width the label really
            // has, so a wider font or a longer text fails here instead of being cut off on screen.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
            EXPECT_LT(label->geometry().right(), d.ItemRect(buttonId).left());
        }
        for (int id : {S::IDC_HIGH_COLOUR, S::IDC_LOW_COLOUR, S::IDC_CHANNEL_COLOUR}) {
            SCOPED_TRACE(id);
            auto* button = d.ItemAs<QPushButton>(id);
            ASSERT_NE(button, nullptr);
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // The style is asked for the space it leaves to the contents, because the border and
            // padding of a button take part of its width. Comparing with the full width would
            // accept a text that is cut off.
            const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // The text is trimmed first, so blanks around it do not count as text that has to fit.
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text().trimmed()), room.width())
                << button->text().toStdString() << " in " << room.width();
        }
        d.EndDialog(plat::IDCANCEL);
    });
    dialog.DoModal();
}

TEST_F(Dialogs, AChangedSplitStyleDeletesThePaneFilesAndStoresTheStyle) {
    // Profile 8 in 3 x 3 with nine pane files, one read-only, and a folder of a pane file's name.
    Page().Fire(D::ProfileButtonId(8));
    SplitStyleTable[8] = "3";
    // Number 4 is left out because a folder of that name is made below. The cleanup has to pass
    // over it and still delete the files after it, 5 to 8.
    for (int i = 0; i < 9; ++i)
        if (i != 4)
            WriteProfileFile("ChartFolder8/Chart" + std::to_string(i) + ".ini", "[Device]\r\nID=1\r\n");
    // A file without write permission must not stop the cleanup: Chart2.ini has to be gone like
    // the others.
    QFile::setPermissions(QString::fromStdString(ProfileFile("ChartFolder8/Chart2.ini")),
                          QFileDevice::ReadOwner);
    ASSERT_TRUE(plat::CreateDirectory(ProfileFile("ChartFolder8/Chart4.ini")));
    WriteProfileFile("ChartFolder8/Other.ini", "x");
    Next<CSelectChartStyleDlg>([](CSelectChartStyleDlg& d) { d.Fire(CSelectChartStyleDlg::IDC_SPLIT_2X2); });
    Page().Fire(D::IDC_SPLIT_STYLE);
    // The loop includes number 4, as FileExists is false for a folder. That the folder itself is
    // still there is checked separately.
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(plat::FileExists(ProfileFile("ChartFolder8/Chart" + std::to_string(i) + ".ini"))) << i;
    EXPECT_TRUE(plat::DirectoryExists(ProfileFile("ChartFolder8/Chart4.ini")));
    EXPECT_TRUE(plat::FileExists(ProfileFile("ChartFolder8/Other.ini")));
    // The stored style is the number of panes along one side, as text: "3" stands for 3 x 3 and
    // "2" for 2 x 2. The table, the zoom flag and the file have to change together.
    EXPECT_EQ(SplitStyleTable[8], "2");
    EXPECT_EQ(LiveZoomFlags[8], 2);
    EXPECT_EQ(ReadFile(ProfileFile("ChartSetup.ini")), "[PageStyle]\r\nPage8=2\r\n");

    // The style it has: nothing deleted, the key written again.
    WriteProfileFile("ChartFolder8/Chart0.ini", "[Device]\r\nID=1\r\n");
    // The same style is chosen once more. Deleting the pane files here would cost the user the
    // settings of a layout that has not changed.
    Next<CSelectChartStyleDlg>([](CSelectChartStyleDlg& d) { d.Fire(CSelectChartStyleDlg::IDC_SPLIT_2X2); });
    Page().Fire(D::IDC_SPLIT_STYLE);
    EXPECT_TRUE(plat::FileExists(ProfileFile("ChartFolder8/Chart0.ini")));
    EXPECT_EQ(ReadFile(ProfileFile("ChartSetup.ini")), "[PageStyle]\r\nPage8=2\r\n");
}

TEST_F(Dialogs, NinePanesAreRefusedAt800x600Only) {
    struct Case {
        int width, height;
        bool refused;
    };
    // The second and third case each keep one of the two measures, so they prove that width and
    // height must both match before nine panes are refused.
    for (const Case& c : {Case{800, 600, true}, Case{800, 768, false}, Case{1024, 600, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        m_prompts->Clear();
        SplitStyleTable[0] = "2";
        // The dialog is made directly and not through the page, so that a screen size can be set
        // before it runs.
        CSelectChartStyleDlg dialog(&Page());
        dialog.m_screenWidth = c.width;
        dialog.m_screenHeight = c.height;
        m_prompts->modalScripts.push_back([&](plat::Dialog& d) {
            d.Fire(CSelectChartStyleDlg::IDC_SPLIT_3X3);
            // A refusal leaves the dialog open with its message, so the script has to cancel it.
            // An accepted choice ends the dialog by itself with OK.
            EXPECT_EQ(d.IsRunning(), c.refused);
            if (d.IsRunning())
                d.Fire(plat::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), c.refused ? plat::IDCANCEL : plat::IDOK);
        EXPECT_EQ(SplitStyleTable[0], c.refused ? "2" : "3");
        EXPECT_EQ(Texts().size(), c.refused ? 1u : 0u);
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{});
}

TEST_F(Dialogs, TheHiddenDefaultButtonOfTheStyleDialogChangesNothing) {
    SplitStyleTable[0] = "3";
    Next<CSelectChartStyleDlg>([](CSelectChartStyleDlg& d) {
        // Return reaches the dialog's default button, which ends it with OK although no style was
        // picked. The page therefore cannot take OK alone as a sign of a change: the table keeps
        // "3" and no file is written.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&d, &enter);
        EXPECT_FALSE(d.IsRunning());
        EXPECT_EQ(d.Result(), plat::IDOK);
    });
    Page().Fire(D::IDC_SPLIT_STYLE);
    EXPECT_EQ(SplitStyleTable[0], "3");
    EXPECT_FALSE(plat::FileExists(ProfileFile("ChartSetup.ini")));
}

TEST_F(Dialogs, TheDisplayModeDialogReturnsItsChoiceAndItsCloseBoxCancels) {
    CSelectPatternDlg dialog(&Page());
    dialog.m_displayMode = 2;
    // The close box: Cancel, the preset stays.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.SendMessage(plat::WM_CLOSE); });
    // One dialog object is run several times in this test. The preset has to survive the cancelled
    // run, and each later run has to replace the choice of the one before.
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(dialog.m_displayMode, 2);
    // Each button ends the dialog with OK, so the caller learns the choice from m_displayMode
    // alone. The OK button itself counts as a choice too and gives 3.
    const std::pair<int, int> choices[] = {{CSelectPatternDlg::IDC_SPLIT_SCREEN, 0},
                                           {CSelectPatternDlg::IDC_HMI_PAGE, 1},
                                           {CSelectPatternDlg::IDC_CHART_GRAPHICS, 2},
                                           {plat::IDOK, 3}};
    for (const auto& [button, mode] : choices) {
        // The button is copied by an init capture, because a structured binding cannot be captured
        // by its plain name in C++17.
        m_prompts->modalScripts.push_back([button = button](plat::Dialog& d) { d.Fire(button); });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.m_displayMode, mode);
    }
}

// ---------------------------------------------------------------- LED cell setup

TEST_F(Dialogs, LedSetupStoresTheRowInTableAndFile) {
    // Row index 3 is titled "LED 4", but its section in the file is Light3. The first visit stores
    // a digital input, and the second turns the same row into a relay and deletes it.
    Next<L>([](L& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "LED 4 Setup");
        // A row never set up: no device chosen, Close / Resume, 20 seconds.
        EXPECT_EQ(d.ItemAs<QListWidget>(L::IDC_DEVICES)->currentRow(), -1);
        // 1 stands for Close / Resume and 0 for Open / Loss. The same number is written as
        // ChannelAlarm when the row is saved.
        EXPECT_EQ(d.m_alarmType, 1);
        EXPECT_EQ(d.GetItemText(L::IDC_ALARM_TIME), "20");
        EXPECT_EQ(Lines(d, L::IDC_DEVICES),
                  (std::vector<std::string>{"100001-Boiler house", "100002-Cold store"}));
        Pick(d, L::IDC_DEVICES, 0);
        EXPECT_EQ(Lines(d, L::IDC_CHANNELS)[0], "D01-Door");
        EXPECT_EQ(Lines(d, L::IDC_CHANNELS).size(), 11u);
        Pick(d, L::IDC_CHANNELS, 0); // D01 presets Open / Loss
        EXPECT_EQ(d.m_alarmType, 0);
        Pick(d, L::IDC_CHANNELS, 1); // any other input Close / Resume
        EXPECT_EQ(d.m_alarmType, 1);
        d.SetItemText(L::IDC_ALARM_TIME, "15");
        d.Fire(L::IDC_SAVE);
    });
    Page().OnLButtonDblClk(LedRowPoint(3));
    // The file is compared whole, so a new key, another order or other line ends fail here. D02 is
    // a digital input and gives ChannelType=1; the device type stays an empty key, not a missing
    // one.
    EXPECT_EQ(ReadFile(ProfileFile("LightFolder/ChKSetup0.ini")),
              "[Light3]\r\nDeviceID=100001\r\nDeviceName=Boiler house\r\nDeviceType=\r\nChannelID=D02\r\n"
              "ChannelName=Alarm\r\nChannelAlarm=1\r\nAlarmTime=15\r\nChannelType=1\r\nLightType=1\r\n");
    // The table must agree with the file without a reload. The alarm is kept as text, "1", while
    // the time is a number.
    const LedCellConfig& led = LedCellTable[0][3];
    EXPECT_EQ(led.m_deviceId, "100001");
    EXPECT_EQ(led.m_channelId, "D02");
    EXPECT_EQ(led.m_channelAlarm, "1");
    EXPECT_EQ(led.m_alarmTime, 15);
    EXPECT_EQ(led.m_channelType, 1);
    EXPECT_EQ(led.m_lightType, 1);
    EXPECT_TRUE(Texts().empty());

    // Opened again: the stored row; a relay style lists the relays, Delete empties the row.
    Next<L>([](L& d) {
        EXPECT_EQ(d.ItemAs<QListWidget>(L::IDC_DEVICES)->currentRow(), 0);
        EXPECT_EQ(d.ItemAs<QListWidget>(L::IDC_CHANNELS)->currentRow(), 1);
        Pick(d, L::IDC_DEVICES, 1); // a pick not saved ...
        d.Fire(L::IDC_STYLE_1 + 2); // ... goes with a change of style
        // The unsaved pick of the second device is dropped: a change of style starts again from
        // the stored row, so the device is 100001 and the list shows the relays of that device.
        EXPECT_EQ(d.m_setting.m_deviceId, "100001");
        EXPECT_EQ(Lines(d, L::IDC_CHANNELS),
                  (std::vector<std::string>{"O01-Pump", "O02-Siren", "O03-O03", "O04-O04"}));
        // A relay has no alarm, so its time is disabled and the alarm buttons have no effect. The
        // saved row shows the same, with ChannelAlarm=0 although m_alarmType still reads 1.
        EXPECT_FALSE(d.IsItemEnabled(L::IDC_ALARM_TIME));
        d.Fire(L::IDC_OPEN_LOSS); // does nothing for a relay
        EXPECT_EQ(d.m_alarmType, 1);
        Pick(d, L::IDC_CHANNELS, 1);
        d.Fire(L::IDC_DELETE);
    });
    Page().OnLButtonDblClk(LedRowPoint(3));
    // Delete empties just the two ids. The names, the relay type and the style are still written
    // from the dialog, and the time goes from the stored 15 back to 20. An empty device id is what
    // marks the row as unused.
    EXPECT_EQ(ReadFile(ProfileFile("LightFolder/ChKSetup0.ini")),
              "[Light3]\r\nDeviceID=\r\nDeviceName=Boiler house\r\nDeviceType=\r\nChannelID=\r\n"
              "ChannelName=Siren\r\nChannelAlarm=0\r\nAlarmTime=20\r\nChannelType=2\r\nLightType=3\r\n");
    EXPECT_EQ(LedCellTable[0][3].m_deviceId, "");
    EXPECT_EQ(LedCellTable[0][3].m_channelType, 2);
}

TEST_F(Dialogs, LedSetupAlarmTimeStandsBesideItsLabel) {
    Next<L>([](L& d) {
        // The picture is saved for looking at by eye; the checks below use the rectangles and do
        // not depend on it.
        d.grab().save(QString::fromStdString(TestOutputFolder("live") + "/led_setup.png"));
        const QRect label = d.ItemRect(L::IDC_ALARM_TIME_LABEL);
        const QRect time = d.ItemRect(L::IDC_ALARM_TIME);
        EXPECT_GT(time.left(), label.left());
        // Allows the edit up to twice the label's height, so it must be a single-line field. Its
        // centre may differ from the label's by half a label height at most, which leaves room for
        // rounding and fonts.
        EXPECT_LE(time.height(), 2 * label.height());
        EXPECT_NEAR(time.center().y(), label.center().y(), label.height() / 2);
        EXPECT_TRUE(d.ItemRect(L::IDC_ALARM_GROUP).contains(time));
        d.Fire(plat::IDCANCEL);
    });
    Page().OnLButtonDblClk(LedRowPoint(3));
}

TEST_F(Dialogs, LedSetupRefusesAnIncompleteRow) {
    struct Case {
        const char* name;
        bool device, channel;
        std::string time;
        int button;
        std::string message;
    };
    // The message names the channel even when no device is chosen either, and Delete is held to
    // the same check as saving. The time is asked for once a channel is there.
    const Case cases[] = {
        {"nothing chosen, OK", false, false, "20", L::IDC_SAVE, "Channel ID is empty."},
        {"nothing chosen, Delete", false, false, "20", L::IDC_DELETE, "Channel ID is empty."},
        {"no time", true, true, "", L::IDC_SAVE, "Alarm Time is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts->Clear();
        Next<L>([&](L& d) {
            if (c.device)
                Pick(d, L::IDC_DEVICES, 0);
            if (c.channel)
                Pick(d, L::IDC_CHANNELS, 0);
            d.SetItemText(L::IDC_ALARM_TIME, c.time);
            d.Fire(c.button);
            // A refused dialog stays open, so the entries can be corrected. After the cancel
            // neither the file nor the table may have changed.
            EXPECT_TRUE(d.IsRunning());
            d.Fire(plat::IDCANCEL);
        });
        Page().OnLButtonDblClk(LedRowPoint(0));
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ReadFile(ProfileFile("LightFolder/ChKSetup0.ini")), "");
        EXPECT_EQ(LedCellTable[0][0].m_deviceId, "");
    }
    // A time that is not a number is stored as 0.
    Next<L>([](L& d) {
        Pick(d, L::IDC_DEVICES, 0);
        // Row 4 is D05. An empty time was refused above, but "abc" passes, because the check asks
        // whether there is a text and not whether it is a number.
        Pick(d, L::IDC_CHANNELS, 4);
        d.SetItemText(L::IDC_ALARM_TIME, "abc");
        d.Fire(L::IDC_SAVE);
    });
    Page().OnLButtonDblClk(LedRowPoint(0));
    EXPECT_EQ(LedCellTable[0][0].m_alarmTime, 0);
    EXPECT_NE(ReadFile(ProfileFile("LightFolder/ChKSetup0.ini")).find("AlarmTime=0\r\n"), std::string::npos);
}

// ---------------------------------------------------------------- chart cell setup

TEST_F(Dialogs, ChartSetupWritesEveryKeyOfANewPane) {
    Next<S>([](S& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Chart 1 Setup");
        // A pane without a file: style 101, 0 to 120, limits 20 and 100, 20 seconds.
        EXPECT_EQ(d.GetItemText(S::IDC_MAX_EDIT), "120.0");
        EXPECT_EQ(d.GetItemText(S::IDC_MIN_EDIT), "0.000");
        EXPECT_EQ(d.GetItemText(S::IDC_HIGH_EDIT), "100.0");
        EXPECT_EQ(d.GetItemText(S::IDC_LOW_EDIT), "20.00");
        EXPECT_EQ(d.GetItemText(S::IDC_ALARM_TIME), "20");
        EXPECT_EQ(d.GetItemText(S::IDC_LOW_LABEL), "Low Alarm Value:");
        EXPECT_FALSE(d.IsItemVisible(S::IDC_SECOND_CHANNELS));
        // The channel list depends on the device and stays empty until one is picked. Tests
        // therefore pick the device first.
        EXPECT_TRUE(Lines(d, S::IDC_CHANNELS).empty());
        Pick(d, S::IDC_DEVICES, 0);
        EXPECT_EQ(Lines(d, S::IDC_CHANNELS)[0], "A01-Flow temp");
        Pick(d, S::IDC_CHANNELS, 0);
        d.Fire(S::IDC_OK);
    });
    Page().OnLButtonDblClk(PanePoint(0));
    // The bytes are compared whole, so the key names count exactly as they are spelled here,
    // "Y-Rangle" and "Hight" included. A style with one channel writes NULL for the second one,
    // and the numbers go in without the decimals seen in the edits.
    EXPECT_EQ(
        ReadFile(ChartFile(0)),
        "[Device]\r\nID=100001\r\nName=Boiler house\r\nType=\r\n[Channel]\r\nID=A01\r\nName=Flow temp\r\n"
        "[Color]\r\nChannelColor=050205050\r\nH-AlarmColor=250000000\r\nL-AlarmColor=051107225\r\n"
        "[Y-Rangle]\r\nMaxRange=120\r\nMinRange=0\r\n[Chart-Style]\r\nStyle=101\r\n[Alarm-Time]\r\nTime="
        "20\r\n"
        "[Alarm-Limit]\r\nHight=100\r\nLow=20\r\n[ChannelEx]\r\nIDEx=NULL\r\nNameEx=NULL\r\n");
    EXPECT_TRUE(plat::FileExists(ProfileFile("ChartSetup.ini")));
    // The pane took its new settings.
    EXPECT_EQ(ChartSlotConfig[0][0].m_deviceId, "100001");
    EXPECT_EQ(ChartSlotConfig[0][0].m_channelId, "A01");
    EXPECT_EQ(ChartSlotConfig[0][0].m_chartStyle, 101);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(Dialogs, ChartSetupKeepsThePointsOnlyForTheSameData) {
    WriteProfileFile("ChartFolder0/Chart1.ini",
                     "[Device]\r\nID=100001\r\n[Channel]\r\nID=A01\r\n[Chart-Style]\r\nStyle=101\r\n");
    // The page was opened before this file existed, so it has to read its panes again. Only then
    // does the dialog's saved channel count as the same data.
    Page().ReloadPanes();
    TimeData point;
    // One point in each store, live and history, serves as the witness: it must outlast a change
    // of colour and go when the channel changes.
    LivePaneData[0][1].push_back(point);
    HistoryPaneData[0][1].push_back(point);
    // A changed colour only: the points stay.
    m_prompts->colourAnswers.push_back(QColor(10, 20, 30));
    Next<S>([](S& d) {
        EXPECT_EQ(d.ItemAs<QListWidget>(S::IDC_CHANNELS)->currentRow(), 0);
        d.Fire(S::IDC_CHANNEL_COLOUR);
        d.Fire(S::IDC_OK);
    });
    Page().OnLButtonDblClk(PanePoint(1));
    EXPECT_EQ(LivePaneData[0][1].size(), 1u);
    EXPECT_NE(ReadFile(ChartFile(1)).find("ChannelColor=010020030\r\n"), std::string::npos);
    // Another channel: the old points go.
    Next<S>([](S& d) {
        // Row 2 is A03 and the pane had A01. The old points would otherwise be drawn as values of
        // the new channel.
        Pick(d, S::IDC_CHANNELS, 2);
        d.Fire(S::IDC_OK);
    });
    Page().OnLButtonDblClk(PanePoint(1));
    EXPECT_TRUE(LivePaneData[0][1].empty());
    EXPECT_TRUE(HistoryPaneData[0][1].empty());
}

TEST_F(Dialogs, ChartSetupChecksAsATable) {
    struct Case {
        const char* name;
        std::function<void(S&)> fill;
        std::vector<std::string> messages;
        bool saved = false; // a refused edit keeps the stored value, which is valid
    };
    // Gives the device and channel that most cases need, so that the check meant by the case is
    // the first one to fail and not the missing channel.
    auto choose = [](S& d) {
        Pick(d, S::IDC_DEVICES, 0);
        Pick(d, S::IDC_CHANNELS, 0);
    };
    // Limits must be strictly inside: min < low < high < max. With the defaults 0, 20, 100 and
    // 120, each of the first limit cases sets a value equal to its neighbour, the closest one that
    // has to be refused.
    const Case cases[] = {
        {"no device", [](S&) {}, {"Channel ID is empty."}},
        {"low not above min",
         [&](S& d) {
             choose(d);
             Type(d, S::IDC_LOW_EDIT, "0");
         },
         {"Low Alarm Value must be within Max and Min values."}},
        {"high not below max",
         [&](S& d) {
             choose(d);
             Type(d, S::IDC_HIGH_EDIT, "120");
         },
         {"High Alarm Value must be within Max and Min values."}},
        {"low not below high",
         [&](S& d) {
             choose(d);
             Type(d, S::IDC_LOW_EDIT, "100");
         },
         {"High Alarm Value should be larger than Low Alarm Value."}},
        {"no alarm time",
         [&](S& d) {
             choose(d);
             d.SetItemText(S::IDC_ALARM_TIME, "");
         },
         {"Alarm Time Not Available."}},
        {"six digits",
         [&](S& d) {
             choose(d);
             // Five digits are the most an edit takes. The sixth empties the edit at once with a
             // message, but the stored maximum stays 120, so the OK that follows still saves.
             Type(d, S::IDC_MAX_EDIT, "123456");
             EXPECT_EQ(d.GetItemText(S::IDC_MAX_EDIT), "");
             EXPECT_EQ(d.m_setting.m_maxRange, 120);
         },
         {"Max value error."},
         true},
        {"minus inside",
         [&](S& d) {
             choose(d);
             Type(d, S::IDC_HIGH_EDIT, "1-2");
         },
         {"Upper Limit Error."},
         true},
        {"wind, one channel twice",
         [&](S& d) {
             // The style comes first, because the second channel list belongs to the wind layout.
             // Row 0 is A01 in both lists, so speed and direction would share one channel.
             d.Fire(CLiveSetupDlg::StyleButton(112));
             choose(d);
             Pick(d, S::IDC_SECOND_CHANNELS, 0);
         },
         {"Channel is in use, please select another channel."}},
        {"wind, no direction channel",
         [&](S& d) {
             d.Fire(CLiveSetupDlg::StyleButton(112));
             choose(d);
         },
         {"Wind Direct Channel ID is empty."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts->Clear();
        // The file of an earlier saved case is removed, so each case opens a pane without a file
        // and the check at the end tells whether this case wrote one.
        plat::DeleteFile(ChartFile(2));
        Next<S>([&](S& d) {
            c.fill(d);
            d.Fire(S::IDC_OK);
            // A refused OK leaves the dialog running and a successful one ends it, so exactly one
            // of the two happens in each case. Cancelling afterwards must not write anything
            // either.
            EXPECT_EQ(d.IsRunning(), !c.saved);
            if (d.IsRunning())
                d.Fire(plat::IDCANCEL);
        });
        Page().OnLButtonDblClk(PanePoint(2));
        EXPECT_EQ(Texts(), c.messages);
        EXPECT_EQ(plat::FileExists(ChartFile(2)), c.saved);
    }
}

TEST_F(Dialogs, ChartSetupWindLayoutAndLimits) {
    Next<S>([](S& d) {
        d.Fire(CLiveSetupDlg::StyleButton(112));
        EXPECT_EQ(d.GetItemText(S::IDC_LOW_LABEL), "Max value:");
        // The wind style uses the low edit for another value: 360, the top of the direction range,
        // replaces the low limit of 20 and the label changes with it.
        EXPECT_EQ(d.GetItemText(S::IDC_LOW_EDIT), "360.0"); // the direction maximum now
        EXPECT_TRUE(d.IsItemVisible(S::IDC_SECOND_CHANNELS));
        EXPECT_GT(d.height(), 700);
        Pick(d, S::IDC_DEVICES, 0);
        Pick(d, S::IDC_CHANNELS, 0);
        Pick(d, S::IDC_SECOND_CHANNELS, 1);
        Type(d, S::IDC_MAX_EDIT, "150");
        Type(d, S::IDC_HIGH_EDIT, "60");
        // The first OK is refused because 150 is above 120. The edit is set back to 120.0, so the
        // second OK passes with the corrected value, and one message is all that appears.
        d.Fire(S::IDC_OK); // speed maximum above 120
        EXPECT_EQ(d.GetItemText(S::IDC_MAX_EDIT), "120.0");
        d.Fire(S::IDC_OK);
    });
    Page().OnLButtonDblClk(PanePoint(3));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Wind speed Max value should be within 0 and 120."});
    // The wind file differs from the line chart's: it has MaxRangeEx and MinRangeEx, a real second
    // channel, another order of sections and no Low key, since the low edit held the direction
    // maximum.
    EXPECT_EQ(
        ReadFile(ChartFile(3)),
        "[Device]\r\nID=100001\r\nName=Boiler house\r\nType=\r\n[Channel]\r\nID=A01\r\nName=Flow temp\r\n"
        "[Color]\r\nChannelColor=050205050\r\nH-AlarmColor=250000000\r\nL-AlarmColor=051107225\r\n"
        "[Y-Rangle]\r\nMaxRange=120\r\nMinRange=0\r\nMaxRangeEx=360\r\nMinRangeEx=0\r\n[ChannelEx]\r\n"
        "IDEx=A02\r\nNameEx=A02\r\n[Chart-Style]\r\nStyle=112\r\n[Alarm-Time]\r\nTime=20\r\n"
        "[Alarm-Limit]\r\nHight=60\r\n");
    // Read back: the reader ignores any Low key and takes 20; back to a line chart shows it.
    Next<S>([](S& d) {
        EXPECT_EQ(d.m_setting.m_chartStyle, 112);
        // Row 1 is A02, the direction channel, found again from IDEx.
        EXPECT_EQ(d.ItemAs<QListWidget>(S::IDC_SECOND_CHANNELS)->currentRow(), 1);
        d.Fire(CLiveSetupDlg::StyleButton(101));
        EXPECT_EQ(d.GetItemText(S::IDC_LOW_EDIT), "20.00");
        d.Fire(plat::IDCANCEL);
    });
    Page().OnLButtonDblClk(PanePoint(3));
}

TEST_F(Dialogs, ChartSetupStepButtonsAndSliders) {
    Next<S>([](S& d) {
        Type(d, S::IDC_MAX_EDIT, "99999");
        d.Fire(S::IDC_MAX_PLUS); // the target 99999 is within the range
        // 99999 is the largest value of five digits, so one more step up stays there and does not
        // reach a sixth digit.
        EXPECT_EQ(d.m_setting.m_maxRange, 99999);
        EXPECT_EQ(d.GetItemText(S::IDC_MAX_EDIT), "99999");
        // One step is 1, whatever the number of decimals shown: 100 becomes 99 and reads 99.00.
        // The model and the edit are checked separately, as they are updated separately.
        d.Fire(S::IDC_HIGH_MINUS);
        EXPECT_EQ(d.m_setting.m_highLimit, 99);
        EXPECT_EQ(d.GetItemText(S::IDC_HIGH_EDIT), "99.00");
        // An emptied minimum is taken as 0 and written back in the usual form, with no message.
        Type(d, S::IDC_MIN_EDIT, "");
        EXPECT_EQ(d.GetItemText(S::IDC_MIN_EDIT), "0.000");
        // The high thumb cannot go below the min thumb: it takes MinRange + 1.
        d.ItemAs<QSlider>(S::IDC_MIN_SLIDER)->setValue(5);
        EXPECT_EQ(d.m_setting.m_minRange, 5);
        // The slider is set to 3 while the minimum is 5, so the limit becomes 5 + 1 = 6. The edit
        // has to follow the corrected value, not the thumb's request.
        d.ItemAs<QSlider>(S::IDC_HIGH_SLIDER)->setValue(3);
        EXPECT_EQ(d.m_setting.m_highLimit, 6);
        EXPECT_EQ(d.GetItemText(S::IDC_HIGH_EDIT), "6.000");
        d.Fire(plat::IDCANCEL);
    });
    // The cancelled dialog had its values changed many times, so this also shows that they stay in
    // the dialog until OK.
    Page().OnLButtonDblClk(PanePoint(0));
    EXPECT_FALSE(plat::FileExists(ChartFile(0)));
}

TEST_F(Dialogs, ChartSetupEnterChecksAndSaves) {
    Next<S>([](S& d) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return must act like the OK button with all its checks: refused while nothing is chosen,
        // then saved and closed once device and channel are there.
        QApplication::sendEvent(&d, &enter);
        EXPECT_TRUE(d.IsRunning()); // nothing chosen yet: refused
        Pick(d, S::IDC_DEVICES, 0);
        Pick(d, S::IDC_CHANNELS, 0);
        QApplication::sendEvent(&d, &enter);
        EXPECT_FALSE(d.IsRunning());
    });
    Page().OnLButtonDblClk(PanePoint(0));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Channel ID is empty."});
    EXPECT_TRUE(plat::FileExists(ChartFile(0)));
}

TEST_F(Dialogs, ChartSetupThatCannotWriteSaysSoAndDoesNotReturnOk) {
    // The pane file is a folder: nothing can be written there.
    ASSERT_TRUE(plat::CreateDirectory(ProfileFile("ChartFolder0")));
    ASSERT_TRUE(plat::CreateDirectory(ChartFile(0)));
    TimeData point;
    LivePaneData[0][0].push_back(point);
    // The page creates this dialog itself, so the script copies the result out while the dialog
    // still exists. A value of -1 would mean the script never got that far.
    int result = -1;
    Next<S>([&](S& d) {
        Pick(d, S::IDC_DEVICES, 0);
        Pick(d, S::IDC_CHANNELS, 0);
        d.Fire(S::IDC_OK);
        EXPECT_TRUE(d.IsRunning());
        d.Fire(plat::IDCANCEL);
        result = d.Result();
    });
    Page().OnLButtonDblClk(PanePoint(0));
    EXPECT_EQ(result, plat::IDCANCEL);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Cannot write " + ChartFile(0) + ".");
    // The point is still there because the page empties a pane's data on a successful save with
    // another channel, and the pane had no channel before.
    EXPECT_EQ(LivePaneData[0][0].size(), 1u); // the page did not take it as saved

    // The chart folder cannot be made: said at opening and at saving.
    m_prompts->Clear();
    const std::string folder = ProfileFile("ChartFolder1");
    // A plain file takes the name of profile 1's chart folder, so the folder cannot be created.
    ASSERT_TRUE(plat::WriteFileAtomic(folder, "a file in the folder's place"));
    // The current profile is shared state, and the dialog takes its folder from it. It is set back
    // to 0 at the end so that later code does not work on profile 1.
    CurrentLiveProfile = 1;
    CLiveSetupDlg dialog(&Page());
    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        Pick(d, S::IDC_DEVICES, 0);
        Pick(d, S::IDC_CHANNELS, 0);
        d.Fire(S::IDC_OK);
        EXPECT_TRUE(d.IsRunning());
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    // The same message comes twice, once from opening and once from OK, so the failure is reported
    // again at the moment when settings would be lost.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Create ChartFolder fail.", "Create ChartFolder fail."}));
    CurrentLiveProfile = 0;
}

// ---------------------------------------------------------------- overview

TEST_F(Dialogs, OverviewTextsAsATable) {
    // The cells are filled directly in the tables, with no files. The wind pane is copied from the
    // first one, so its lines differ just by what the style and the second channel add.
    ChartSlot& pane = ChartSlotConfig[0][0];
    pane.m_deviceId = "100001";
    pane.m_deviceName = "Boiler house";
    pane.m_channelId = "A01";
    pane.m_channelName = "Flow temp";
    pane.m_highLimit = 100;
    pane.m_lowLimit = 20;
    ChartSlot& wind = ChartSlotConfig[0][1];
    wind = pane;
    wind.m_chartStyle = 112;
    wind.m_secondChannelId = "A02";
    wind.m_secondChannelName = "Direction";
    LedCellConfig& digital = LedCellTable[0][0];
    digital.m_deviceId = "100001";
    digital.m_channelId = "D01";
    digital.m_channelName = "Door";
    // The three LED cells cover the cases of the alarm line: "1" on an input reads Close/Resume,
    // "-1" on an input has no type to show, and the relay O01 has none by its kind.
    digital.m_channelAlarm = "1";
    LedCellTable[0][1] = digital;
    LedCellTable[0][1].m_channelAlarm = "-1";
    LedCellTable[0][2] = digital;
    LedCellTable[0][2].m_channelId = "O01";
    LedCellTable[0][2].m_channelAlarm = "0";
    CLiveSetupKDlg dialog(&Page());
    dialog.m_profile = 0;
    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        auto& k = dynamic_cast<CLiveSetupKDlg&>(d);
        // The style is changed while the dialog is open, and CellRects follows it on the next
        // call: "2" gives 2 x 2 = 4 cells, and "5", which is no known style, gives none.
        SplitStyleTable[0] = "2";
        EXPECT_EQ(k.CellRects().size(), 4u);
        EXPECT_EQ(k.CellLines(0),
                  (std::vector<std::string>{"Device ID : 100001", "Device Name : Boiler house",
                                            "Channel No. : A01", "Channel Name : Flow temp",
                                            "High Alert Level : 100.0", "Low Alert Level : 20.00"}));
        EXPECT_EQ(k.CellLines(1),
                  (std::vector<std::string>{
                      "Device ID : 100001", "Device Name : Boiler house", "Wind Speed Channel No. : A01",
                      "Wind Speed Channel Name : Flow temp", "High Alert Level : 100.0",
                      "Wind Direction Channel No. : A02", "Wind Direction Channel Name : Direction"}));
        // A pane without a settings file: its reader's defaults.
        EXPECT_EQ(k.CellLines(5)[0], "Device ID : NULL");
        EXPECT_EQ(k.CellLines(5)[4], "High Alert Level : 100.0");
        SplitStyleTable[0] = "5";
        EXPECT_TRUE(k.CellRects().empty());
        k.Fire(CLiveSetupKDlg::IDC_DIGITAL_VIEW);
        // The digital view shows the nine LED cells, and their number does not depend on the split
        // style, which is still "5" here.
        EXPECT_EQ(k.CellRects().size(), 9u);
        EXPECT_EQ(k.CellLines(0).back(), "Digital Channel Alarm Type : Close/Resume");
        EXPECT_EQ(k.CellLines(1).size(), 4u); // no alarm type
        EXPECT_EQ(k.CellLines(2).size(), 4u); // a relay
        // Paints the dialog once, so the drawing code runs with cells of each kind; the picture is
        // not compared.
        k.grab();
        k.Fire(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
}

} // namespace
