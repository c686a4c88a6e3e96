// The chart-graphics settings dialog driven through its controls: what it loads, what its
// buttons and lists do, its refusals, and the two files its OK writes, byte for byte.
#include "ChartsTestSupport.h"
#include "client/charts/CChartProSetDlg.h"
#include "client/charts/ChartGraphicsFiles.h"
#include "client/charts/DefaultLineColours.h"
#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/ReferencePicture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Dlg = CChartProSetDlg;

// The outcome of ReadFile is dropped, so a file that could not be read shows up as a mismatch in
// the caller's comparison of the bytes, not as a failure of its own.
std::string Read(const std::string& path) {
    std::string bytes;
    plat::ReadFile(path, bytes);
    return bytes;
}

// Opens a list as a person does and takes the entry with this text; false when it is not there.
bool Choose(plat::Dialog& d, int id, const std::string& text) {
    auto* box = d.ItemAs<QComboBox>(id);
    // Opening the box lets the dialog's own handler run before the entries are searched: what a
    // line list offers depends on the subject chosen so far. Without this step the search would
    // meet whatever the box held earlier.
    box->showPopup();
    box->hidePopup();
    // findText matches the whole text and its case by default, so callers pass the full entry,
    // such as "A03-Tank level", not the code alone.
    const int index = box->findText(QString::fromStdString(text));
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    // The test delivers the selection change itself. A true result means that the entry was in the
    // list, not that the dialog kept it: a refused choice is put back or cleared inside this call.
    d.Fire(id, plat::Notify::SelChange);
    return true;
}

// Opens the list first, as Choose does, so the entries are those a person would see now. Opening a
// line list with no subject chosen also raises a message, which then counts in m_prompts.Texts().
std::vector<std::string> Entries(plat::Dialog& d, int id) {
    auto* box = d.ItemAs<QComboBox>(id);
    box->showPopup();
    box->hidePopup();
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i)
        out.push_back(box->itemText(i).toStdString());
    return out;
}

// Builds the body of a [CH_SELECT] or [CH_COLOR] section as the dialog writes it, numbered from 0.
// {"A03", ""} gives "CH0=A03\r\nCH1=\r\n": an empty value keeps its line, so the eight lines of a
// chart need eight values here.
std::string Lines(const std::vector<std::string>& values) {
    std::string out;
    int n = 0;
    for (const std::string& v : values)
        out += "CH" + std::to_string(n++) + "=" + v + "\r\n";
    return out;
}

// Starts each test in direct run mode with two loggers in the device book and named channels for
// 000123, but no chart files. A test writes the files it needs under Folder(), drives the dialog
// through Run, then compares the recorded messages and the files left behind.
class ChartSettingsDialog : public ChartFixture {
protected:
    void SetUp() override {
        ChartFixture::SetUp();
        ProfileDisplayModes[PageProfileEntry] = 0;
        // 000456 goes in before 000123 on purpose for the checks: the subject list is expected to
        // show 000123 first, so its order cannot simply be that of entry.
        ASSERT_TRUE(AddDeviceBookEntry("000456", "Well", "WIFI", "111111", "222222", "127.0.0.1", "5001"));
        ASSERT_TRUE(
            AddDeviceBookEntry("000123", "Pump house", "WIFI", "111111", "222222", "127.0.0.1", "5000"));
        ASSERT_TRUE(AddChannelBookEntry("000123"));
        // A12 is in the book with a name, yet the dialog is expected to offer A01 to A03 alone.
        // The typed-code cases rely on this when they expect "A12" to be refused.
        ASSERT_TRUE(ModifyChannelBookEntry({"000123", "A01:Inlet;A02:;A03:Tank level;A12:Hidden;",
                                            DefaultChannelList('D', 11), DefaultChannelList('P', 8),
                                            DefaultChannelList('O', 4)}));
        // Tests compare the whole list of messages, so anything recorded during set-up has to go
        // first.
        m_prompts.Clear();
    }
    // Runs the dialog for profile 3 with `script` and returns its result.
    int Run(const std::function<void(Dlg&)>& script) {
        // The script runs inside DoModal, so it must end by closing the dialog with IDOK or
        // IDCANCEL. A failed ASSERT in the script leaves the script only; the checks that follow
        // Run in the test still execute. The script and the dialog are captured by reference,
        // which holds because both outlive the DoModal call.
        Dlg dlg;
        // Set before DoModal because the stored chart is loaded on opening. The 3 is also the one
        // in Folder()'s GraphicsFolder3, and the two must change together.
        dlg.m_profile = 3;
        m_prompts.modalScripts.push_back([&](plat::Dialog&) { script(dlg); });
        return dlg.DoModal();
    }
    // Where profile 3's chart files lie in direct run mode. A test that switches to server mode
    // must build its own path under Server_Mode.
    std::string Folder() const { return m_folder + "/Direct_Mode/ProfilePage_One/GraphicsFolder3"; }
    // Stands in for the person at message boxes, colour choosers and modal dialogs: it plays the
    // queued scripts and colour answers and records the texts and captions shown.
    plat::ScriptedPrompts m_prompts;
};

// With no files stored the dialog opens on its defaults: grouping by logger, line style, interval
// disabled. The test then changes some values and leaves others, so the two files show both chosen
// and default entries.
TEST_F(ChartSettingsDialog, ANewChartIsSetUpAndWritten) {
    const int result = Run([&](Dlg& d) {
        EXPECT_EQ(d.windowTitle(), "Corvane");
        // The picture numbers tell which choice is in force. The line style button shows 446 while
        // it is chosen and 443 after the curve is taken; the curve button goes from 496 to 497.
        EXPECT_EQ(d.ShownImage(Dlg::IDC_SAME_ID), 411);
        EXPECT_EQ(d.ShownImage(Dlg::IDC_SAME_CHANNEL), 410);
        EXPECT_EQ(d.ShownImage(Dlg::IDC_STYLE_LINE), 446);
        EXPECT_EQ(d.ShownImage(Dlg::IDC_STYLE_BAR), 445);
        EXPECT_EQ(d.ShownImage(Dlg::IDC_STYLE_CURVE), 496);
        EXPECT_EQ(d.GetItemText(Dlg::IDC_SUBJECT_LABEL), "Device ID & Name");
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINES_TITLE), "Channel No.");
        EXPECT_FALSE(d.IsItemEnabled(Dlg::IDC_INTERVAL));
        EXPECT_EQ(Entries(d, Dlg::IDC_SUBJECT),
                  (std::vector<std::string>{"000123-Pump house", "000456-Well"}));
        ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, "000123-Pump house"));
        EXPECT_EQ(Entries(d, Dlg::IDC_LINE1),
                  (std::vector<std::string>{"A01-Inlet", "A02-", "A03-Tank level"}));
        ASSERT_TRUE(Choose(d, Dlg::IDC_LINE1, "A03-Tank level"));
        // The eight line boxes have consecutive ids, so IDC_LINE1 + n is the box stored as CHn.
        ASSERT_TRUE(Choose(d, Dlg::IDC_LINE1 + 1, "A01-Inlet"));
        m_prompts.colourAnswers = {QColor(1, 2, 3), QColor(10, 20, 30), std::nullopt};
        d.Fire(Dlg::LineColourIds[1]);
        d.Fire(Dlg::IDC_TEXT_COLOUR);
        d.Fire(Dlg::LineColourIds[2]); // cancelled: the colour stays
        d.Fire(Dlg::IDC_STYLE_CURVE);
        EXPECT_EQ(d.ShownImage(Dlg::IDC_STYLE_LINE), 443);
        EXPECT_EQ(d.ShownImage(Dlg::IDC_STYLE_CURVE), 497);
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_TRUE(m_prompts.Texts().empty());
    // The file holds the code alone, so "000123-Pump house" becomes Channel=000123. That code also
    // names the second file.
    EXPECT_EQ(Read(Folder() + "/ChartConfig.ini"), "[CHART_TYPE]\r\nType=0\r\nDraw=2\r\nChannel=000123\r\n");
    // A colour is written as three digits for each of red, green and blue: (10, 20, 30) becomes
    // 010020030. Grouping by logger has no interval, so no [CHART_TIME] section is expected. CH2
    // keeps its default 166000000 after the cancelled chooser.
    EXPECT_EQ(Read(Folder() + "/000123.ini"),
              "[CHART_COLOR]\r\nSystem=010020030\r\n[CH_SELECT]\r\n" +
                  Lines({"A03", "A01", "", "", "", "", "", ""}) + "[CH_COLOR]\r\n" +
                  Lines({"206103000", "001002003", "166000000", "159159000", "075150150", "000193000",
                         "000118174", "140000070"}));
}

TEST_F(ChartSettingsDialog, OpeningLoadsTheStoredChart) {
    // Set-up does not make this folder, so a test that stores a chart must create it before
    // writing.
    std::filesystem::create_directories(Folder());
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/ChartConfig.ini",
                                      "[CHART_TYPE]\r\nType=1\r\nDraw=1\r\nChannel=A03\r\n"));
    // Channel=A03 in the first file leads to A03.ini. CH1 has a colour but no selection here,
    // while CH0 and CH2 have both, so the loading of colours can be told apart line by line.
    ASSERT_TRUE(plat::WriteFileAtomic(
        Folder() + "/A03.ini", "[CHART_COLOR]\r\nSystem=001002003\r\n[CHART_TIME]\r\nInterval=45\r\n"
                               "[CH_SELECT]\r\nCH0=000123\r\nCH2=000456\r\n[CH_COLOR]\r\nCH0=255000000\r\n"
                               "CH1=000255000\r\nCH2=000000255\r\n"));
    Run([&](Dlg& d) {
        EXPECT_EQ(d.ShownImage(Dlg::IDC_SAME_ID), 412);
        EXPECT_EQ(d.ShownImage(Dlg::IDC_SAME_CHANNEL), 413);
        EXPECT_EQ(d.ShownImage(Dlg::IDC_STYLE_BAR), 444);
        EXPECT_EQ(d.GetItemText(Dlg::IDC_SUBJECT_LABEL), "Channel No.& Name");
        // A loaded subject appears as its stored code, without the "-name" part that the list
        // entries carry.
        EXPECT_EQ(d.GetItemText(Dlg::IDC_SUBJECT), "A03");
        EXPECT_EQ(d.GetItemText(Dlg::IDC_INTERVAL), "45");
        EXPECT_TRUE(d.IsItemEnabled(Dlg::IDC_INTERVAL));
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINE1), "000123");
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINE1 + 1), "");
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINE1 + 2), "000456");
        EXPECT_EQ(d.m_values.systemColour, plat::RGB(1, 2, 3));
        EXPECT_EQ(d.m_values.lineColours[0], plat::RGB(255, 0, 0));
        EXPECT_EQ(d.m_values.lineColours[1], DefaultLineColours[1]); // no selection: the default stays
        EXPECT_EQ(d.m_values.lineColours[2], plat::RGB(0, 0, 255));
        d.Fire(plat::IDCANCEL);
    });
}

// Pressing the grouping already shown must not reset the chart, whereas a real change of grouping
// must. Draw=1 in the stored file makes the difference visible, since a reset gives 0.
TEST_F(ChartSettingsDialog, TheGroupingOnShowKeepsItsLoadedSettings) {
    std::filesystem::create_directories(Folder());
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/ChartConfig.ini",
                                      "[CHART_TYPE]\r\nType=0\r\nDraw=1\r\nChannel=000123\r\n"));
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/000123.ini",
                                      "[CH_SELECT]\r\nCH0=A03\r\n[CH_COLOR]\r\nCH0=001001001\r\n"));
    Run([&](Dlg& d) {
        d.Fire(Dlg::IDC_SAME_ID);
        EXPECT_EQ(d.GetItemText(Dlg::IDC_SUBJECT), "000123");
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINE1), "A03");
        EXPECT_EQ(d.m_values.drawStyle, 1);
        // The other grouping starts empty, with its interval; coming back brings the chart again.
        d.Fire(Dlg::IDC_SAME_CHANNEL);
        EXPECT_EQ(d.GetItemText(Dlg::IDC_SUBJECT), "");
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINE1), "");
        EXPECT_EQ(d.GetItemText(Dlg::IDC_INTERVAL), "20");
        EXPECT_EQ(d.m_values.drawStyle, 0);
        EXPECT_EQ(d.ShownImage(Dlg::IDC_STYLE_LINE), 446);
        d.Fire(Dlg::IDC_SAME_ID);
        EXPECT_EQ(d.GetItemText(Dlg::IDC_SUBJECT), "000123");
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINE1), "A03");
        EXPECT_EQ(d.m_values.lineColours[0], plat::RGB(1, 1, 1));
        // The 20 shown under the other grouping must not linger: the box is emptied as well as
        // disabled on the way back.
        EXPECT_EQ(d.GetItemText(Dlg::IDC_INTERVAL), "");
        EXPECT_FALSE(d.IsItemEnabled(Dlg::IDC_INTERVAL));
        d.Fire(plat::IDCANCEL);
    });
}

// There is no ChartConfig.ini here, so what appears comes from the choice of subject. 000456 has a
// file and 000123 has none; choosing them in that order shows that nothing of the first chart is
// carried into the second.
TEST_F(ChartSettingsDialog, AChosenSubjectTakesItsOwnFileOrTheDefaults) {
    std::filesystem::create_directories(Folder());
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/000456.ini",
                                      "[CHART_COLOR]\r\nSystem=009009009\r\n[CH_SELECT]\r\nCH4=A02\r\n"
                                      "[CH_COLOR]\r\nCH4=005005005\r\n"));
    Run([&](Dlg& d) {
        ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, "000456-Well"));
        EXPECT_EQ(d.m_values.systemColour, plat::RGB(9, 9, 9));
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINE1 + 4), "A02");
        EXPECT_EQ(d.m_values.lineColours[4], plat::RGB(5, 5, 5));
        ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, "000123-Pump house"));
        EXPECT_EQ(d.m_values.systemColour, plat::RGB(255, 255, 255));
        EXPECT_EQ(d.m_values.lineColours, DefaultLineColours);
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(d.GetItemText(Dlg::IDC_LINE1 + n), "");
        d.Fire(plat::IDCANCEL);
    });
    EXPECT_FALSE(plat::FileExists(Folder() + "/ChartConfig.ini")); // Cancel writes nothing
}

// Each refused OK must leave the dialog open and add one message. The messages are compared only
// at the end, so their order follows the steps in the script.
TEST_F(ChartSettingsDialog, OkRefusesWhatCannotBeStored) {
    Run([&](Dlg& d) {
        d.Fire(plat::IDOK);
        EXPECT_TRUE(d.IsRunning());
        // The same ID grouping takes no interval.
        ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, "000123-Pump house"));
        // A typed name that would leave the folder.
        d.SetItemText(Dlg::IDC_SUBJECT, "../../evil");
        // The subject box accepts typed text, so the name has to be checked when OK is pressed.
        // The message expected below quotes "../../", the first six characters of what was typed.
        d.Fire(plat::IDOK);
        EXPECT_TRUE(d.IsRunning());
        d.Fire(Dlg::IDC_SAME_CHANNEL);
        ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, "A03-A03"));
        // Empty, zero, text, negative and fractional intervals are all refused with the same
        // message: an interval must be a whole number above zero.
        for (const char* interval : {"", "0", "abc", "-5", "2.5"}) {
            d.SetItemText(Dlg::IDC_INTERVAL, interval);
            d.Fire(plat::IDOK);
            EXPECT_TRUE(d.IsRunning()) << interval;
        }
        d.SetItemText(Dlg::IDC_SUBJECT, "..");
        // With a valid interval in place, the subject ".." is the one thing left for OK to refuse.
        d.SetItemText(Dlg::IDC_INTERVAL, "30");
        d.Fire(plat::IDOK);
        EXPECT_TRUE(d.IsRunning());
        d.Fire(plat::IDCANCEL);
    });
    // Eight texts in all: one for the missing subject, one for "../../", five for the intervals
    // and one for "..".
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{
                  "Please select channel first.", "\"../../\" cannot be the name of a settings file.",
                  "Please select time interval.", "Please select time interval.",
                  "Please select time interval.", "Please select time interval.",
                  "Please select time interval.", "\"..\" cannot be the name of a settings file."}));
    for (const plat::ScriptedPrompts::Box& box : m_prompts.Boxes())
        EXPECT_EQ(box.caption, "Corvane");
    // A refused OK must not even create the chart's folder.
    EXPECT_FALSE(plat::DirectoryExists(Folder()));
}

TEST_F(ChartSettingsDialog, ASameChannelChartWritesItsInterval) {
    Run([&](Dlg& d) {
        d.Fire(Dlg::IDC_SAME_CHANNEL);
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINES_TITLE), "Device ID & Name");
        std::vector<std::string> channels;
        // Gives "A01-A01" to "A11-A11". With channels as subjects the code stands in for the name,
        // since a name such as "Tank level" belongs to one logger.
        for (int n = 1; n <= 11; ++n) {
            char entry[16];
            std::snprintf(entry, sizeof entry, "A%02d-A%02d", n, n);
            channels.push_back(entry);
        }
        EXPECT_EQ(Entries(d, Dlg::IDC_SUBJECT), channels);
        ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, "A03-A03"));
        // The last of the eight boxes, with the others left empty, shows that a line keeps its
        // position: the file has CH7=000456 after seven empty entries.
        ASSERT_TRUE(Choose(d, Dlg::IDC_LINE1 + 7, "000456-Well"));
        d.SetItemText(Dlg::IDC_INTERVAL, "30");
        d.Fire(plat::IDOK);
    });
    EXPECT_EQ(Read(Folder() + "/ChartConfig.ini"), "[CHART_TYPE]\r\nType=1\r\nDraw=0\r\nChannel=A03\r\n");
    // Grouping by channel adds the [CHART_TIME] section between the colour and the selections.
    EXPECT_EQ(Read(Folder() + "/A03.ini"),
              "[CHART_COLOR]\r\nSystem=255255255\r\n[CHART_TIME]\r\nInterval=30\r\n[CH_SELECT]\r\n" +
                  Lines({"", "", "", "", "", "", "", "000456"}) + "[CH_COLOR]\r\n" +
                  Lines({"206103000", "000128000", "166000000", "159159000", "075150150", "000193000",
                         "000118174", "140000070"}));
}

TEST_F(ChartSettingsDialog, AChannelIsUsedOnceAndLineListsNeedASubject) {
    Run([&](Dlg& d) {
        EXPECT_TRUE(Entries(d, Dlg::IDC_LINE1).empty());
        ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, "000123-Pump house"));
        ASSERT_TRUE(Choose(d, Dlg::IDC_LINE1, "A03-Tank level"));
        ASSERT_TRUE(Choose(d, Dlg::IDC_LINE1 + 1, "A03-Tank level"));
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINE1 + 1), "");
        EXPECT_EQ(d.m_values.lines[1], "");
        EXPECT_EQ(d.m_values.lines[0], "A03");
        d.Fire(plat::IDCANCEL);
    });
    // The first text comes from merely opening the line list without a subject. The second ends in
    // a space, which the exact comparison needs; the same wording is expected without that space
    // in other tests.
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"Please first Select Channel",
                                        "Channel is in use, please select another channel. "}));
}

TEST_F(ChartSettingsDialog, ServerModeChecksTheChannelOfEachLogger) {
    g_Settings.RunMode = 0;
    // The third logger has no id and must not be offered in the line list below.
    g_NetDeviceList = {{"000123", "Centre pump", "T1"}, {"000456", "Centre well", "T2"}, {"", "No id", "T2"}};
    // Type T1 has no channel enabled and T2 has index 3, that is A03. So of the two loggers only
    // 000456 can supply the subject A03.
    DeviceTypeDef without, with;
    with.m_enable[3] = 1;
    with.m_names[3] = "Tank";
    g_DeviceTypes = {{"T1", without}, {"T2", with}};
    Run([&](Dlg& d) {
        d.Fire(Dlg::IDC_SAME_CHANNEL);
        const std::vector<std::string> subjects = Entries(d, Dlg::IDC_SUBJECT);
        // Only the last three entries are compared, which needs a list of at least three; stepping
        // back from the end of a shorter one would be undefined.
        EXPECT_EQ(std::vector<std::string>(subjects.end() - 3, subjects.end()),
                  (std::vector<std::string>{"U00-AC1", "U01-AC2", "U02-AC3"}));
        ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, "A03-A03"));
        EXPECT_EQ(Entries(d, Dlg::IDC_LINE1),
                  (std::vector<std::string>{"000123-Centre pump", "000456-Centre well"}));
        ASSERT_TRUE(Choose(d, Dlg::IDC_LINE1, "000456-Centre well"));
        EXPECT_TRUE(m_prompts.Texts().empty());
        // 000123's type has no A03: refused, and with another line empty the earlier choice
        // comes back, in the list's text as well.
        ASSERT_TRUE(Choose(d, Dlg::IDC_LINE1, "000123-Centre pump"));
        EXPECT_EQ(d.m_values.lines[0], "000456");
        EXPECT_EQ(d.GetItemText(Dlg::IDC_LINE1), "000456");
        d.Fire(plat::IDOK);
    });
    // Neither message keeps OK from storing the chart, as the file read below shows.
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"This channel does not exist in this device ID.",
                                        "Channel is in use, please select another channel."}));
    // Server run mode's profile folders did not exist: they are made with the chart's folder.
    const std::string file = m_folder + "/Server_Mode/ProfilePage_One/GraphicsFolder3/A03.ini";
    EXPECT_NE(Read(file).find("[CH_SELECT]\r\nCH0=000456\r\n"), std::string::npos);
}

TEST_F(ChartSettingsDialog, ServerModeLinesOfALogger) {
    g_Settings.RunMode = 0;
    g_NetDeviceList = {{"000123", "Centre pump", "T1"}};
    DeviceTypeDef type;
    // Indexes 2 and 11 come out as A02 and A11. Index 12 is enabled and named too but must not be
    // listed, so 11 is the last A channel offered. The three U entries follow without being
    // enabled here.
    type.m_enable[2] = type.m_enable[11] = type.m_enable[12] = 1;
    type.m_names[2] = "Two";
    type.m_names[11] = "Eleven";
    type.m_names[12] = "Twelve";
    g_DeviceTypes = {{"T1", type}};
    Run([&](Dlg& d) {
        EXPECT_EQ(Entries(d, Dlg::IDC_SUBJECT), (std::vector<std::string>{"000123-Centre pump"}));
        ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, "000123-Centre pump"));
        EXPECT_EQ(Entries(d, Dlg::IDC_LINE1),
                  (std::vector<std::string>{"A02-Two", "A11-Eleven", "U00-AC1", "U01-AC2", "U02-AC3"}));
        d.Fire(plat::IDCANCEL);
    });
}

TEST_F(ChartSettingsDialog, AStoredSubjectOutsideTheFolderIsNotRead) {
    std::filesystem::create_directories(Folder());
    // From GraphicsFolder3, "../../evil" leads two folders up to Direct_Mode/evil.ini, the very
    // file written next.
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/ChartConfig.ini",
                                      "[CHART_TYPE]\r\nType=0\r\nDraw=0\r\nChannel=../../evil\r\n"));
    ASSERT_TRUE(
        plat::WriteFileAtomic(m_folder + "/Direct_Mode/evil.ini", "[CHART_COLOR]\r\nSystem=001002003\r\n"));
    Run([&](Dlg& d) {
        EXPECT_EQ(d.GetItemText(Dlg::IDC_SUBJECT), "../../evil");
        // Had evil.ini been read, the colour would be (1, 2, 3). White is the default, although
        // the box still shows the stored text.
        EXPECT_EQ(d.m_values.systemColour, plat::RGB(255, 255, 255));
        d.Fire(plat::IDCANCEL);
    });
    // An empty path is the sign of a refused name: one with either kind of slash, or no name at
    // all. "..A" begins with two dots but is an ordinary file name and gets its path.
    EXPECT_TRUE(SubjectFilePath(3, "a/b").empty());
    EXPECT_TRUE(SubjectFilePath(3, "a\\b").empty());
    EXPECT_TRUE(SubjectFilePath(3, "").empty());
    EXPECT_EQ(SubjectFilePath(3, "..A"), Folder() + "/..A.ini");
}

TEST_F(ChartSettingsDialog, ACodeTypedIntoALineBoxIsTakenOrRefusedNeverDropped) {
    using Typed = std::vector<std::pair<int, std::string>>;
    const std::string refusedA12 = "Chart Channel 1: \"A12\" is not in its list, please select another one.";
    const std::string inUse = "Channel is in use, please select another channel.";
    const struct {
        const char* name;
        bool sameChannel;
        const char* chosen; // line 1's entry taken from its list first, if any
        // Pairs of a line index from 0 and the text typed there. Messages count lines from 1, so
        // index 0 is "Chart Channel 1".
        Typed typed;
        std::vector<std::string> written; // CH0.., or nothing when OK refuses
        std::vector<std::string> messages;
    } cases[] = {
        {"a code into an empty box", false, "", {{0, "A02"}}, {"A02", "", "", "", "", "", "", ""}, {}},
        {"lower case, with its name",
         false,
         "",
         {{1, "a03-Tank level"}},
         {"", "A03", "", "", "", "", "", ""},
         {}},
        {"over a chosen one", false, "A01-Inlet", {{0, "A03"}}, {"A03", "", "", "", "", "", "", ""}, {}},
        {"a chosen one left as it is", false, "A01-Inlet", {}, {"A01", "", "", "", "", "", "", ""}, {}},
        {"a code the logger lacks", false, "", {{0, "A12"}}, {}, {refusedA12}},
        {"junk over a chosen one",
         false,
         "A01-Inlet",
         {{0, "Z9"}},
         {},
         {"Chart Channel 1: \"Z9\" is not in its list, please select another one."}},
        {"a code another line has", false, "A01-Inlet", {{1, "A01"}}, {}, {inUse}},
        {"two lines typed alike", false, "", {{0, "A02"}, {1, "A02"}}, {}, {inUse}},
        {"a logger into a channel chart",
         true,
         "",
         {{2, "000456"}},
         {"", "", "000456", "", "", "", "", ""},
         {}},
        {"an unknown logger",
         true,
         "",
         {{0, "999999"}},
         {},
         {"Chart Channel 1: \"999999\" is not in its list, please select another one."}},
    };
    for (const auto& c : cases) {
        // The cases share one folder. A chart left by an earlier case would be loaded by the next
        // and would also defeat the check that a refusal writes no file.
        std::filesystem::remove_all(Folder());
        m_prompts.Clear();
        const int result = Run([&](Dlg& d) {
            if (c.sameChannel)
                d.Fire(Dlg::IDC_SAME_CHANNEL);
            ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, c.sameChannel ? "A03-A03" : "000123-Pump house"));
            if (*c.chosen) {
                ASSERT_TRUE(Choose(d, Dlg::IDC_LINE1, c.chosen));
            }
            for (const auto& [line, text] : c.typed) {
                // lineEdit() gives null for a combo box that is not editable, so this relies on
                // the line boxes accepting typed text.
                QLineEdit* edit = d.ItemAs<QComboBox>(Dlg::IDC_LINE1 + line)->lineEdit();
                // Selecting the old text makes the keys replace it: "A03" over "A01-Inlet" must
                // leave "A03", not a mixture of both.
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromStdString(text));
            }
            d.Fire(plat::IDOK);
            // A refused OK leaves the dialog running, and Run would not return until it closes.
            // Cancelling here also makes IDCANCEL the result that marks a refusal below.
            if (d.IsRunning())
                d.Fire(plat::IDCANCEL);
        });
        EXPECT_EQ(m_prompts.Texts(), c.messages) << c.name;
        // An empty list means that OK must refuse. It differs from eight empty strings, which
        // would stand for a stored chart without lines.
        if (c.written.empty()) {
            EXPECT_EQ(result, plat::IDCANCEL) << c.name;
            EXPECT_FALSE(plat::FileExists(Folder() + "/ChartConfig.ini")) << c.name;
            continue;
        }
        EXPECT_EQ(result, plat::IDOK) << c.name;
        const std::string file = Read(Folder() + (c.sameChannel ? "/A03.ini" : "/000123.ini"));
        EXPECT_NE(file.find("[CH_SELECT]\r\n" + Lines(c.written)), std::string::npos) << c.name << "\n"
                                                                                      << file;
    }
}

TEST_F(ChartSettingsDialog, RendersAsAPersonSeesIt) {
    // For a person to look at: build/test-output/chart_settings_dialog.png.
    Run([&](Dlg& d) {
        ASSERT_TRUE(Choose(d, Dlg::IDC_SUBJECT, "000123-Pump house"));
        ASSERT_TRUE(Choose(d, Dlg::IDC_LINE1, "A03-Tank level"));
        // Only the saving is checked; the picture is not compared with a reference, so a change in
        // the dialog's look does not fail this test.
        EXPECT_TRUE(d.grab().save(QString::fromStdString(TestOutputFolder() + "/chart_settings_dialog.png")));
        d.Fire(plat::IDCANCEL);
    });
}

} // namespace
