/*
 * Drives the centre's window the way an operator would, while test clients play the loggers over
 * real loopback connections, and checks the three lists, the answers on the wire and the log files
 * together. The fixture points the program folder at a temporary directory, holds the clock at two
 * seconds to midnight and queues a script that runs inside the modal loop. Frames arrive apart
 * from the script, so it pumps events with ProcessUntil until a row count or text appears, and
 * only then compares. One test feeds the window directly without a network, and the last part
 * checks the list widget by itself against a plain row source.
 */
#include "centre/window/CTollmarkDlg.h"
#include "centre/window/FrameList.h"

#include "centre/listen/LoggerTestClient.h"
#include "platform/net/LocalAddresses.h"
#include "platform/net/StreamListener.h"
#include "platform/system/System.h"
#include "platform/ui/AboutBox.h"
#include "platform/ui/ScriptedPrompts.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace centre;
using namespace centretest;

namespace {
// Two seconds before midnight, so small steps cross into the next day: 3 seconds more gives
// 00:00:01 on January 6, and 61 seconds more gives 00:00:59.
constexpr std::time_t LateJan5 = 1736121598; // 2025-01-05 23:59:58 UTC

// Reads in binary so the CR LF pairs of the log can be compared byte for byte. A file that cannot
// be opened gives an empty string, so a log that was never written shows up as a failed
// comparison, not as an error here.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(FrameList* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->Line(i));
    return out;
}

// Compares the pixels by way of QImage, because QPixmap has no comparison of contents. A lamp that
// is neither of the two pictures fails for both values of `listening`.
bool LampShows(const CTollmarkDlg& d, bool listening) {
    return d.ItemAs<QLabel>(IDC_LAMP)->pixmap().toImage() == CTollmarkDlg::LampPixmap(listening).toImage();
}

// Each test gets its own folder, prompts and clock. The folder is declared first and so destroyed
// last, and the dialogs are locals of the tests, gone before any of these members.
class DialogTest : public ::testing::Test {
protected:
    // The clock text and the day in the log's file name are expected in UTC, so the zone is fixed
    // for the process before any test runs. tzset makes the C library take up the changed
    // variable.
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Has to come before a dialog is built, since the log folder and Tollmere.ini are looked for
    // under this folder. g_DataMode is a global that a test may leave at 1, so it is put back both
    // here and in TearDown.
    void SetUp() override {
        plat::SetExeFolderForTest(m_dir.path().toStdString());
        g_DataMode = 0;
    }
    void TearDown() override {
        plat::SetExeFolderForTest(std::string());
        g_DataMode = 0;
    }
    std::string Folder() const { return m_dir.path().toStdString(); }
    std::string DayFile() const { return Folder() + "/DataLog/Data_logs_0105.txt"; }

    // Runs the window modally, as the program does, with `script` as the operator.
    void Run(const std::function<void(CTollmarkDlg&)>& script) {
        // The dialog lives only for this call, so a test that calls Run twice gets a new window
        // that reads the settings again. An ASSERT that fails in the script returns from the
        // script alone: DoModal and the dialog's destructor still follow, and so does the rest of
        // the test.
        CTollmarkDlg dialog;
        dialog.SetClock([this] { return m_now.load(); });
        dialog.SetBindAddressForTest("127.0.0.1");
        // The script is queued before DoModal because DoModal does not return until the window has
        // ended. The lambda holds `script` by reference, which is sound as both last until Run
        // returns.
        m_prompts.modalScripts.push_back([&](plat::Dialog& d) { script(static_cast<CTollmarkDlg&>(d)); });
        dialog.DoModal();
    }
    // Types a free port and clicks Connect.
    uint16_t Connect(CTollmarkDlg& d) {
        // The port was free a moment ago but is not reserved. The check below is an EXPECT because
        // ASSERT returns without a value and would not compile in a function that returns the
        // port.
        uint16_t port = FreeLoopbackPort();
        d.SetItemText(IDC_PORT, std::to_string(port));
        QTest::mouseClick(d.ItemAs<QPushButton>(IDC_CONNECT), Qt::LeftButton);
        EXPECT_TRUE(d.IsListening());
        return port;
    }

    QTemporaryDir m_dir;
    plat::ScriptedPrompts m_prompts;
    // Atomic, because the script moves the time while the dialog may ask its clock from another
    // thread.
    std::atomic<std::time_t> m_now{LateJan5};
};
} // namespace

TEST_F(DialogTest, StartsStoppedWithClockFolderAndModes) {
    Run([&](CTollmarkDlg& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Kelmar_Centre(TCP)");
        EXPECT_EQ(d.GetItemText(IDC_CONNECT), "Connect");
        EXPECT_TRUE(LampShows(d, false));
        EXPECT_EQ(d.GetItemText(IDC_CLOCK), "01/05/2025 23:59:58");
        EXPECT_EQ(d.GetItemText(IDC_LOG_PATH), Folder() + "/DataLog");
        EXPECT_TRUE(plat::DirectoryExists(Folder() + "/DataLog"));
        EXPECT_EQ(d.LogPath(), DayFile());
        EXPECT_TRUE(d.IsChecked(IDC_GPRS_DATA));
        EXPECT_FALSE(d.IsChecked(IDC_ETHERNET_DATA));
        EXPECT_FALSE(d.IsItemEnabled(IDC_SEND));
        EXPECT_FALSE(d.IsItemEnabled(IDC_COMMAND));
        for (int id : {IDC_DEST_IP, IDC_DEST_PORT, IDC_COMMAND, IDC_CLEAR_SEND_BUFFER, IDC_SEND,
                       IDC_SEND_GPRS, IDC_SEND_HEX})
            EXPECT_FALSE(d.IsItemVisible(id)) << id;
        // "Port:" is looked for in both groups: two labels carry that text, one shown beside the
        // listening port and one hidden with the send controls. isHidden tells what was set on the
        // label itself, whatever the state of its parents.
        std::vector<std::string> hiddenLabels, shownLabels;
        for (QLabel* label : d.findChildren<QLabel*>())
            (label->isHidden() ? hiddenLabels : shownLabels).push_back(label->text().toStdString());
        for (const char* text : {"Destination IP:", "Port:", "Sending Buffer:"})
            EXPECT_NE(std::find(hiddenLabels.begin(), hiddenLabels.end(), text), hiddenLabels.end()) << text;
        for (const char* text :
             {"Local IP:", "Port:", "GPRS Ethernet Data Logger", "Data Receiving Centre V1.1.6"})
            EXPECT_NE(std::find(shownLabels.begin(), shownLabels.end(), text), shownLabels.end()) << text;
        auto addresses = plat::LocalIPv4Addresses(false);
        // A machine with no address to offer leaves the field empty, so the test also holds there.
        EXPECT_EQ(d.GetItemText(IDC_LOCAL_IP), addresses.empty() ? std::string() : addresses.front());
        m_now += 61;
        // Calls the timer handler directly, so the new time is shown at once and the test need not
        // wait for a real tick.
        d.OnTimer(IDT_CLOCK);
        EXPECT_EQ(d.GetItemText(IDC_CLOCK), "01/06/2025 00:00:59");
    });
}

TEST_F(DialogTest, TheWindowMenuOpensTheAboutBox) {
    Run([&](CTollmarkDlg& d) {
        // Copied out while the About box is open, as it is gone once OnSysCommand returns. Its
        // script has to be queued first for the same reason as the main window's: the command
        // blocks until the box is closed.
        std::string caption, text;
        m_prompts.modalScripts.push_back([&](plat::Dialog& about) {
            caption = about.windowTitle().toStdString();
            text = about.GetItemText(plat::AboutBox::IDC_VERSION_TEXT);
            QTest::mouseClick(about.ItemAs<QPushButton>(plat::IDOK), Qt::LeftButton);
        });
        const std::size_t before = m_prompts.modalRuns.size();
        d.OnSysCommand(CTollmarkDlg::IDM_ABOUTBOX);
        EXPECT_EQ(caption, "About Tollmere");
        EXPECT_EQ(text, " Tollmere Version 1.1.6");
        d.OnSysCommand(31); // 16 to 31 are the About box's
        d.OnSysCommand(32); // any other command opens nothing
        // Two runs, one for IDM_ABOUTBOX and one for 31. The 32 adds none, which fixes the upper
        // end of the range.
        EXPECT_EQ(m_prompts.modalRuns.size(), before + 2);
    });
}

TEST_F(DialogTest, APortThatIsNotOneTo65535IsRefused) {
    Run([&](CTollmarkDlg& d) {
        // Both ends are tried just outside the range, 0 and 65536, along with text that begins as
        // a number but does not end as one, "4001x". Clearing the prompts in each round makes the
        // comparison mean exactly one box per attempt.
        for (const char* text : {"", "abc", "0", "70000", "65536", "4001x", "-1", " "}) {
            m_prompts.Clear();
            d.SetItemText(IDC_PORT, text);
            QTest::mouseClick(d.ItemAs<QPushButton>(IDC_CONNECT), Qt::LeftButton);
            EXPECT_EQ(m_prompts.Texts(),
                      std::vector<std::string>{"Please input a port number from 1 to 65535!"})
                << text;
            EXPECT_FALSE(d.IsListening()) << text;
            EXPECT_EQ(d.GetItemText(IDC_CONNECT), "Connect");
            EXPECT_TRUE(LampShows(d, false));
        }
    });
}

TEST_F(DialogTest, APortThatCannotBeBoundLeavesTheWindowStopped) {
    CentreListener holder;
    holder.SetBindAddress("127.0.0.1");
    // Port 0 lets the system choose, and LocalPort then tells which one it was. The holder keeps
    // listening for the whole test, so the window's attempt at the same port is bound to fail.
    ASSERT_EQ(holder.StartListening(0), CentreListener::StartResult::Started);
    Run([&](CTollmarkDlg& d) {
        d.SetItemText(IDC_PORT, std::to_string(holder.LocalPort()));
        QTest::mouseClick(d.ItemAs<QPushButton>(IDC_CONNECT), Qt::LeftButton);
        EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"socket bind error!"});
        EXPECT_FALSE(d.IsListening());
        EXPECT_EQ(d.GetItemText(IDC_CONNECT), "Connect");
        EXPECT_TRUE(LampShows(d, false));
    });
}

TEST_F(DialogTest, FramesAreAnsweredShownNewestFirstAndLogged) {
    Run([&](CTollmarkDlg& d) {
        uint16_t port = Connect(d);
        EXPECT_EQ(d.GetItemText(IDC_CONNECT), "Disconnect");
        EXPECT_TRUE(LampShows(d, true));
        TestClient c;
        ASSERT_TRUE(c.Connect(port));
        // The source as the window writes it: the address, two blanks, then the client's port in
        // brackets. The same text heads the record in the log.
        const std::string source = "127.0.0.1  (" + std::to_string(c.LocalPort()) + ")";
        const std::string first = LiveFrame("000001");
        const std::string second = LiveFrame("000002");
        ASSERT_TRUE(c.Send(first));
        EXPECT_EQ(c.Read(4), "@888");
        ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_DATA_LIST)->count() == 2; }));
        // A frame takes two rows here, a blank and its text. The time and source lists get one
        // blank more above the first frame, so they hold three rows where this one holds two.
        EXPECT_EQ(Lines(d.List(IDC_DATA_LIST)), (std::vector<std::string>{"   ", first}));
        EXPECT_EQ(Lines(d.List(IDC_TIME_LIST)), (std::vector<std::string>{"  ", "  23:59:58", "   "}));
        EXPECT_EQ(Lines(d.List(IDC_SOURCE_LIST)), (std::vector<std::string>{"   ", "  " + source, "   "}));
        // The newest connection becomes the send target.
        EXPECT_TRUE(
            ProcessUntil([&] { return d.GetItemText(IDC_DEST_PORT) == std::to_string(c.LocalPort()); }));
        EXPECT_EQ(d.GetItemText(IDC_DEST_IP), "127.0.0.1");
        EXPECT_TRUE(d.IsItemEnabled(IDC_COMMAND));

        m_now += 3; // past midnight: the next frame opens the next day's file
        ASSERT_TRUE(c.Send(second));
        EXPECT_EQ(c.Read(4), "@888");
        ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_DATA_LIST)->count() == 4; }));
        EXPECT_EQ(Lines(d.List(IDC_DATA_LIST)), (std::vector<std::string>{"   ", second, "   ", first}));
        // The whole file is compared, so this also proves that the second frame did not go into
        // the first day's log. A record is a line with the time and 40 dashes, then a line with
        // the source, a colon and the frame, each ended by CR LF.
        EXPECT_EQ(Slurp(DayFile()),
                  "-->2025-01-05 23:59:58" + std::string(40, '-') + "\r\n" + source + ":" + first + "\r\n");
        EXPECT_EQ(Slurp(Folder() + "/DataLog/Data_logs_0106.txt"),
                  "-->2025-01-06 00:00:01" + std::string(40, '-') + "\r\n" + source + ":" + second + "\r\n");
        EXPECT_EQ(d.LogPath(), Folder() + "/DataLog/Data_logs_0106.txt");

        QTest::mouseClick(d.ItemAs<QPushButton>(IDC_BUFFER_CLEAR), Qt::LeftButton);
        for (int id : {IDC_DATA_LIST, IDC_TIME_LIST, IDC_SOURCE_LIST})
            EXPECT_EQ(d.List(id)->count(), 0);
        // After a clear the first frame again heads the time and source lists with a blank.
        ASSERT_TRUE(c.Send(first));
        ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_TIME_LIST)->count() == 3; }));
        EXPECT_EQ(c.Read(4), "@888"); // taken here, so the answer below is the next one

        QTest::mouseClick(d.ItemAs<QPushButton>(IDC_CONNECT), Qt::LeftButton);
        EXPECT_FALSE(d.IsListening());
        EXPECT_EQ(d.GetItemText(IDC_CONNECT), "Connect");
        EXPECT_TRUE(LampShows(d, false));
        // The open connection is answered once more, then dropped, and that frame is not shown.
        ASSERT_TRUE(c.Send(second));
        EXPECT_EQ(c.Read(4), "@888");
        EXPECT_TRUE(c.ClosedByServer());
        // A row that should not come cannot be waited for, so events are processed for a while to
        // give it the chance. The count then has to be still the 3 rows from before.
        QTest::qWait(50);
        EXPECT_EQ(d.List(IDC_TIME_LIST)->count(), 3);
    });
}

TEST_F(DialogTest, LongFramesAreWrappedWithoutLosingCharacters) {
    Run([&](CTollmarkDlg& d) {
        uint16_t port = Connect(d);
        std::string frame = "#STA:000001,123;L:400;";
        // The head is 22 characters, the filler brings it to 699 and the closing '#' makes 700.
        // The filler runs through the alphabet by position, so a character dropped or doubled at a
        // break would shift what follows and be seen.
        while (frame.size() < 699)
            frame += static_cast<char>('a' + frame.size() % 26);
        frame += '#';
        TestClient c;
        ASSERT_TRUE(c.Connect(port));
        ASSERT_TRUE(c.Send(frame));
        ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_DATA_LIST)->count() == 4; }));
        const std::string indent(38, ' ');
        // The first row takes 325 characters, the second 311 behind an indent of 38, and the third
        // the 64 that remain: 325 + 311 + 64 = 700. With the blank on top that makes the four rows
        // waited for above.
        EXPECT_EQ(Lines(d.List(IDC_DATA_LIST)),
                  (std::vector<std::string>{"   ", frame.substr(0, 325), indent + frame.substr(325, 311),
                                            indent + frame.substr(636)}));
        // Five rows: the extra blank of a first frame, the time, one filler for each of the two
        // continuation rows, and the closing blank. The fillers keep the times level with their
        // frames.
        auto times = Lines(d.List(IDC_TIME_LIST));
        ASSERT_EQ(times.size(), 5u);
        EXPECT_EQ(times[1], "  23:59:58");
        EXPECT_EQ(times[2], "  ");
        EXPECT_EQ(times[3], "  ");
        // Wrapping is for the display alone; the log holds the frame in one piece.
        EXPECT_NE(Slurp(DayFile()).find(":" + frame + "\r\n"), std::string::npos);
    });
}

// A frame holding "@888" is shown and logged whole: no part of what a logger sent is cut away.
TEST_F(DialogTest, AFrameHoldingTheAcknowledgementIsKeptWhole) {
    Run([&](CTollmarkDlg& d) {
        uint16_t port = Connect(d);
        TestClient c;
        ASSERT_TRUE(c.Connect(port));
        const std::string frame = "#STA:000001,123;@888123456789#";
        const std::string kept = frame;
        ASSERT_TRUE(c.Send(frame));
        ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_DATA_LIST)->count() == 2; }));
        EXPECT_EQ(Lines(d.List(IDC_DATA_LIST))[1], kept);
        const std::string source = "127.0.0.1  (" + std::to_string(c.LocalPort()) + ")";
        EXPECT_EQ(Slurp(DayFile()),
                  "-->2025-01-05 23:59:58" + std::string(40, '-') + "\r\n" + source + ":" + kept + "\r\n");
    });
}

TEST_F(DialogTest, EthernetDataIsShownAndLoggedButNotAnswered) {
    Run([&](CTollmarkDlg& d) {
        QTest::mouseClick(d.ItemAs<QCheckBox>(IDC_ETHERNET_DATA), Qt::LeftButton);
        EXPECT_EQ(g_DataMode.load(), 1);
        EXPECT_FALSE(d.IsChecked(IDC_GPRS_DATA));
        EXPECT_TRUE(d.IsChecked(IDC_ETHERNET_DATA));
        // Clicking the ticked box again keeps the choice: the pair acts as one.
        QTest::mouseClick(d.ItemAs<QCheckBox>(IDC_ETHERNET_DATA), Qt::LeftButton);
        EXPECT_TRUE(d.IsChecked(IDC_ETHERNET_DATA));
        uint16_t port = Connect(d);
        TestClient c;
        ASSERT_TRUE(c.Connect(port));
        ASSERT_TRUE(c.Send(LiveFrame("000001")));
        ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_DATA_LIST)->count() == 2; }));
        // The frame has already been shown by now, so the silence is not just an answer still to
        // come. One byte is asked for, so even part of an answer would fail the test.
        EXPECT_EQ(c.Read(1, 200), "");
        EXPECT_NE(Slurp(DayFile()).find(LiveFrame("000001")), std::string::npos);
        QTest::mouseClick(d.ItemAs<QCheckBox>(IDC_GPRS_DATA), Qt::LeftButton);
        EXPECT_EQ(g_DataMode.load(), 0);
        EXPECT_TRUE(d.IsChecked(IDC_GPRS_DATA));
        EXPECT_FALSE(d.IsChecked(IDC_ETHERNET_DATA));
    });
}

TEST_F(DialogTest, HexBoxShowsAndLogsTheDataAfterAFrame) {
    Run([&](CTollmarkDlg& d) {
        QTest::mouseClick(d.ItemAs<QCheckBox>(IDC_HEX), Qt::LeftButton);
        uint16_t port = Connect(d);
        TestClient c;
        ASSERT_TRUE(c.Connect(port));
        ASSERT_TRUE(c.Send(LiveFrame("000001")));
        ASSERT_EQ(c.Read(4), "@888");
        ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_DATA_LIST)->count() == 2; }));
        // This has no '#' at either end, so it is not a frame, and it is 17 bytes long to be one
        // more than the 16 that fit on a line of the logged dump.
        ASSERT_TRUE(c.Send(std::string(17, 'A')));
        ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_DATA_LIST)->count() == 4; }));
        std::string dump;
        for (int i = 0; i < 17; ++i)
            dump += "41 ";
        EXPECT_EQ(Lines(d.List(IDC_DATA_LIST))[1], dump);
        // The list shows the dump as one row of 51 characters. The log breaks it after 16 bytes,
        // at 16 * 3 = 48 characters, and the seventeenth stands alone on the next line.
        std::string logged = dump.substr(0, 48) + "\r\n" + dump.substr(48);
        EXPECT_NE(Slurp(DayFile()).find(":" + logged + "\r\n"), std::string::npos);
    });
}

TEST_F(DialogTest, SavePathAsksAndOnlyYesChangesTheLog) {
    QTemporaryDir other;
    const std::string otherPath = other.path().toStdString() + "/Data_logs_0105.txt";
    // Three clicks use these up: the first is cancelled in the folder chooser and so asks nothing,
    // the second picks a folder and is answered No, the third picks it again and is answered Yes.
    // Hence three file answers but only two box answers.
    m_prompts.fileAnswers = {std::nullopt, other.path().toStdString(), other.path().toStdString()};
    m_prompts.boxAnswers = {plat::IDNO, plat::IDYES};
    Run([&](CTollmarkDlg& d) {
        const std::string before = d.GetItemText(IDC_LOG_PATH);
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(d.ItemAs<QPushButton>(IDC_SAVE_PATH), Qt::LeftButton);
            EXPECT_EQ(d.GetItemText(IDC_LOG_PATH), before); // cancelled, then No
            EXPECT_EQ(d.LogPath(), DayFile());
        }
        // One box after two clicks: the cancelled chooser did not lead to a question.
        ASSERT_EQ(m_prompts.Boxes().size(), 1u);
        EXPECT_EQ(m_prompts.Boxes()[0].text, "File new path is :   " + otherPath + "    ");
        EXPECT_EQ(m_prompts.Boxes()[0].caption, "Notice");
        QTest::mouseClick(d.ItemAs<QPushButton>(IDC_SAVE_PATH), Qt::LeftButton);
        // After Yes the field shows the full path of the log file, where before it showed only the
        // folder.
        EXPECT_EQ(d.GetItemText(IDC_LOG_PATH), otherPath);
        uint16_t port = Connect(d);
        TestClient c;
        ASSERT_TRUE(c.Connect(port));
        ASSERT_TRUE(c.Send(LiveFrame("000001")));
        ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_DATA_LIST)->count() == 2; }));
        EXPECT_NE(Slurp(otherPath).find(LiveFrame("000001")), std::string::npos);
        // Connecting alone creates no log in the old place. The file is made when there is a frame
        // to write, and by then the path has changed.
        EXPECT_FALSE(plat::FileExists(DayFile()));
    });
}

// A frame that cannot be logged is shown but not answered, so the logger keeps its copy; the
// window says so once, and how many went unanswered.
TEST_F(DialogTest, ALogThatCannotBeWrittenIsReportedOnceAndNothingIsAnswered) {
    // A file where the DataLog folder belongs.
    ASSERT_TRUE(plat::WriteFileAtomic(Folder() + "/DataLog", "x"));
    Run([&](CTollmarkDlg& d) {
        uint16_t port = Connect(d);
        TestClient c;
        ASSERT_TRUE(c.Connect(port));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(c.Send(LiveFrame("000001")));
            ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_DATA_LIST)->count() == 2 * (i + 1); }));
            EXPECT_EQ(c.Read(1, 200), "");
        }
        ASSERT_TRUE(ProcessUntil([&] { return !m_prompts.Boxes().empty(); }));
        // The box for the first failure is up. The extra wait gives a second one, for the second
        // frame, time to appear, so that the count of 1 below means something.
        QTest::qWait(30);
        auto texts = m_prompts.Texts();
        ASSERT_EQ(texts.size(), 1u);
        // Searching back from position 0 finds the text only at the very start, so this is a test
        // for a prefix. What follows the path is left open; it is printed if the check fails.
        EXPECT_EQ(texts[0].rfind("The data log cannot be written: " + DayFile(), 0), 0u) << texts[0];
        EXPECT_EQ(d.GetItemText(IDC_STATUS).rfind("Not logged, so not answered: 2 (", 0), 0u)
            << d.GetItemText(IDC_STATUS);
        EXPECT_EQ(d.Listener().FramesAcknowledged(), 0u);
    });
}

TEST_F(DialogTest, CommandSendingThroughTheHiddenControls) {
    Run([&](CTollmarkDlg& d) {
        // Fires the button's handler directly, as the send controls are hidden and cannot be
        // clicked. Returns the boxes of this one attempt, an empty list meaning that no complaint
        // was made.
        auto send = [&](const std::string& command, bool hex) {
            m_prompts.Clear();
            d.SetItemText(IDC_COMMAND, command);
            d.SetChecked(IDC_SEND_HEX, hex);
            d.Fire(IDC_SEND);
            return m_prompts.Texts();
        };
        EXPECT_EQ(send("ABC", false), std::vector<std::string>{"Have no client connect"});
        uint16_t port = Connect(d);
        TestClient c;
        ASSERT_TRUE(c.Connect(port));
        // The destination fields are filled in from the newest connection some time after Connect
        // returns. Sending before that would be aimed at no logger.
        ASSERT_TRUE(
            ProcessUntil([&] { return d.GetItemText(IDC_DEST_PORT) == std::to_string(c.LocalPort()); }));
        d.SetItemText(IDC_COMMAND, "x");
        d.Fire(IDC_COMMAND, plat::Notify::EditChange);
        EXPECT_TRUE(d.IsItemEnabled(IDC_SEND));
        d.Fire(IDC_CLEAR_SEND_BUFFER);
        EXPECT_EQ(d.GetItemText(IDC_COMMAND), "");
        EXPECT_FALSE(d.IsItemEnabled(IDC_SEND));

        // The limit of 512 bytes counts the "@888" put before a command. 509 bytes make 513 and
        // are refused, while the last case sends 508, which make exactly 512.
        std::string long_hex;
        for (int i = 0; i < 509; ++i)
            long_hex += "41 ";
        // Hex text is read as two digits and a blank per byte. Reading ends at the first pair that
        // is not hex, so "31 3g 33" sends just the '1' of 31, while "3132" without blanks is
        // refused as a whole.
        struct Case {
            std::string command;
            bool hex;
            std::string box;  // empty: sent
            std::string wire; // what the logger receives
        } cases[] = {
            {"ABC", false, "", "@888ABC"},
            {"#CHEACK#", false, "Please input set command!", ""},
            {"31 32", true, "", std::string("@888") + "12"},
            {"31 3g 33", true, "", "@8881"},
            {"3132", true, "Please into hex like :\r\n 38 38 31 02 02", ""},
            {long_hex, true, "The hex command is longer than 512 bytes!", ""},
            {long_hex.substr(0, 508 * 3), true, "", "@888" + std::string(508, 'A')},
        };
        for (const auto& k : cases) {
            auto boxes = send(k.command, k.hex);
            if (k.box.empty())
                EXPECT_TRUE(boxes.empty()) << k.command;
            else
                EXPECT_EQ(boxes, std::vector<std::string>{k.box}) << k.command;
            // Asks for one byte more than is expected, so anything extra on the wire is caught,
            // and a refused command is seen to send nothing. It also leaves the connection empty
            // for the next case.
            EXPECT_EQ(c.Read(k.wire.size() + 1, 200), k.wire) << k.command;
        }
        // A port one higher than the client's matches no connection, though the address is right
        // and a logger is connected.
        d.SetItemText(IDC_DEST_PORT, std::to_string(c.LocalPort() + 1));
        EXPECT_EQ(send("ABC", false), std::vector<std::string>{"IP or Port error!"});
        ASSERT_EQ(m_prompts.Boxes().size(), 1u);
        EXPECT_EQ(m_prompts.Boxes()[0].caption, "Tollmark");
    });
}

TEST_F(DialogTest, TheTimeAndSourceListsFollowTheDataList) {
    Run([&](CTollmarkDlg& d) {
        uint16_t port = Connect(d);
        TestClient c;
        ASSERT_TRUE(c.Connect(port));
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(c.Send(LiveFrame("000001")));
            ASSERT_EQ(c.Read(4), "@888");
        }
        ASSERT_TRUE(ProcessUntil([&] { return d.List(IDC_DATA_LIST)->count() == 80; }));
        QTest::qWait(20);
        QScrollBar* bar = d.List(IDC_DATA_LIST)->verticalScrollBar();
        // Makes sure that 9 lies within the range, as a scroll bar cuts a larger value down to its
        // maximum and the comparison would then prove little.
        ASSERT_GT(bar->maximum(), 10);
        bar->setValue(9);
        // The timer handler brings the other two lists to the data list's position. They hold one
        // row more, the blank above the first frame, yet are set to the same value.
        d.OnTimer(IDT_CLOCK);
        EXPECT_EQ(d.List(IDC_TIME_LIST)->verticalScrollBar()->value(), 9);
        EXPECT_EQ(d.List(IDC_SOURCE_LIST)->verticalScrollBar()->value(), 9);
    });
}

TEST_F(DialogTest, ClosingTheWindowEndsEveryConnection) {
    std::vector<std::unique_ptr<TestClient>> clients;
    CentreListener* listener = nullptr;
    {
        // Built here and not through Run, because the listener is looked at after DoModal has
        // returned, while the dialog still exists. The clients are declared outside the block so
        // that they outlast the window and can see their connections end.
        CTollmarkDlg dialog;
        dialog.SetBindAddressForTest("127.0.0.1");
        m_prompts.modalScripts.push_back([&](plat::Dialog& base) {
            auto& d = static_cast<CTollmarkDlg&>(base);
            uint16_t port = Connect(d);
            for (int i = 0; i < 10; ++i) {
                clients.push_back(std::make_unique<TestClient>());
                ASSERT_TRUE(clients.back()->Connect(port));
            }
            listener = &d.Listener();
            // A client's connect succeeds once the system has queued it, before the centre has
            // taken it. Without this wait the window might close with some of the ten not yet
            // served.
            ASSERT_TRUE(ProcessUntil([&] { return listener->ServedConnections() == 10; }));
            d.close(); // the window's close box
        });
        dialog.DoModal();
        EXPECT_EQ(dialog.Listener().ServedConnections(), 0u);
        EXPECT_FALSE(dialog.Listener().IsListening());
    }
    for (auto& c : clients)
        EXPECT_TRUE(c->ClosedByServer(1000));
}

// Escape, or Enter in the Port field, is no way to end the server: it goes on serving until
// its window is closed.
TEST_F(DialogTest, EscapeAndEnterDoNotEndTheServer) {
    int runs = 0;
    Run([&](CTollmarkDlg& d) {
        ++runs;
        uint16_t port = Connect(d);
        TestClient c;
        ASSERT_TRUE(c.Connect(port));
        auto* portField = d.ItemAs<QLineEdit>(IDC_PORT);
        // Enter is tried both as the main key and the keypad key in the field, then Return and
        // Escape at the window itself, since a dialog may handle a key that its focused field
        // passes on.
        portField->setFocus();
        QTest::keyClick(portField, Qt::Key_Return);
        QTest::keyClick(portField, Qt::Key_Enter);
        QTest::keyClick(&d, Qt::Key_Escape);
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_TRUE(d.IsRunning());
        EXPECT_TRUE(d.IsListening());
        EXPECT_EQ(d.GetItemText(IDC_CONNECT), "Disconnect");
        ASSERT_TRUE(c.Send(LiveFrame("000001")));
        EXPECT_EQ(c.Read(4), "@888");
        EXPECT_TRUE(m_prompts.Boxes().empty());

        d.close();
        EXPECT_FALSE(d.IsRunning());
        EXPECT_TRUE(c.ClosedByServer());
    });
    // The checks above are inside the script and would pass unseen if it never ran. This proves
    // that it ran, and once only.
    EXPECT_EQ(runs, 1);
}

// Past the descriptor limit a new logger is taken and closed at once, and the window counts it;
// the connections held go on being served and logged.
TEST_F(DialogTest, WhenDescriptorsRunOutNewConnectionsAreRefusedAndCounted) {
    Run([&](CTollmarkDlg& d) {
        uint16_t port = Connect(d);
        std::vector<std::unique_ptr<TestClient>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<TestClient>());
            ASSERT_TRUE(held.back()->Connect(port));
            ASSERT_TRUE(held.back()->Send(NumberedFrame(i, 0)));
            ASSERT_EQ(held.back()->Read(4), "@888");
        }
        // The late clients get their sockets before the limit falls. They share this process, and
        // so its descriptor table, with the centre, and could not open one afterwards.
        std::vector<std::unique_ptr<TestClient>> late(5);
        for (auto& c : late) {
            c = std::make_unique<TestClient>();
            ASSERT_TRUE(c->Prepare());
        }
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit none = saved;
        // dup gives the lowest free descriptor number, which is handed back at once. The limit is
        // set from it, as RLIMIT_NOFILE bounds the numbers that new descriptors may get, not those
        // already open.
        int lowest = dup(0);
        close(lowest);
        // No descriptor is left for connections, only those the rest of the program keeps.
        none.rlim_cur = static_cast<rlim_t>(lowest + plat::StreamListener::Headroom);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
        // From here until the limit is restored the results are kept in flags, because an ASSERT
        // would return with the limit still lowered and upset the tests that follow. The old flag
        // stands last in each condition, so that a first failure does not stop the remaining
        // clients from being tried.
        bool refused = true;
        for (auto& c : late)
            refused = c->ConnectPrepared(port) && c->ClosedByServer() && refused;
        const bool counted = ProcessUntil([&] { return d.Listener().Refused() == late.size(); });
        bool served = true;
        for (int i = 0; i < 3; ++i)
            served = held[i]->Send(NumberedFrame(i, 1)) && held[i]->Read(4) == "@888" && served;
        setrlimit(RLIMIT_NOFILE, &saved);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(counted);
        EXPECT_TRUE(served);
        d.OnTimer(IDT_CLOCK);
        // The store's figures follow in the same line.
        EXPECT_EQ(
            d.GetItemText(IDC_STATUS).rfind("Connections refused, no descriptor left: 5     Stored: ", 0), 0u)
            << d.GetItemText(IDC_STATUS);

        TestClient fresh; // descriptors again: served as before
        ASSERT_TRUE(fresh.Connect(port));
        ASSERT_TRUE(fresh.Send(NumberedFrame(9, 0)));
        EXPECT_EQ(fresh.Read(4), "@888");
        d.close();
        auto logged = LoggedFrames(Folder() + "/DataLog");
        // Two frames from each of the three held connections, one sent before the shortage and one
        // during it, each in the log exactly once.
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(logged[NumberedFrame(i, k)], 1) << i << " " << k;
    });
}

// The lists keep the newest frames only; the first frame after a clear keeps its blank lines
// until it leaves the bottom.
TEST_F(DialogTest, TheListsKeepTheNewestFramesOnly) {
    Run([&](CTollmarkDlg& d) {
        std::vector<FrameMessage> frames;
        // Hands frames `from` up to but not including `to` straight to the window, oldest first,
        // as one delivery. The number in the frame then tells which ones are still in the lists.
        auto batch = [&](int from, int to) {
            frames.clear();
            for (int k = from; k < to; ++k)
                frames.push_back({WM_FRAME_RECEIVED, "127.0.0.1  (5000)", NumberedFrame(1, k), m_now});
            d.ShowFrames(frames);
        };
        const int limit = static_cast<int>(CTollmarkDlg::DisplayedFrames);
        batch(0, limit);
        EXPECT_EQ(d.List(IDC_DATA_LIST)->count(), 2 * limit);
        EXPECT_EQ(d.List(IDC_TIME_LIST)->count(), 2 * limit + 1);
        EXPECT_EQ(Lines(d.List(IDC_DATA_LIST)).back(), NumberedFrame(1, 0));
        // Three more than the limit push out frames 0, 1 and 2, so number 3 is now at the bottom
        // and limit + 2 at the top. The extra blank of the first frame goes with it, which is why
        // the time list falls from 2 * limit + 1 to 2 * limit.
        batch(limit, limit + 3);
        EXPECT_EQ(d.List(IDC_DATA_LIST)->count(), 2 * limit);
        EXPECT_EQ(d.List(IDC_TIME_LIST)->count(), 2 * limit);
        EXPECT_EQ(d.List(IDC_SOURCE_LIST)->count(), 2 * limit);
        EXPECT_EQ(Lines(d.List(IDC_DATA_LIST)).back(), NumberedFrame(1, 3));
        EXPECT_EQ(Lines(d.List(IDC_DATA_LIST))[1], NumberedFrame(1, limit + 2));
    });
}

// The lists paint only the rows in view: the chosen line, the scroll range and the sideways
// extent must follow lines that come at the top and leave at the bottom.
TEST(FrameListView, TheChosenLineAndTheBarsFollowTheLines) {
    // The list keeps no lines of its own; it asks this source for them by row. The source is
    // therefore changed first and the list told afterwards through Grew, Shrank or Cleared, and it
    // is declared before the list so as to outlast it.
    struct Rows : FrameList::Rows {
        std::deque<std::string> lines;
        int Count() const override { return static_cast<int>(lines.size()); }
        std::string Line(int row) const override { return lines[static_cast<std::size_t>(row)]; }
    } rows;
    FrameList list(true, rows);
    // Room for about ten rows, a row being the font's height plus 2 pixels, so that fifty lines
    // need scrolling whatever the font.
    list.resize(300, 10 * (QFontMetrics(list.font()).height() + 2) + 40);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    auto pushNumbered = [&](int from, int to) { // "line to-1" on top
        for (int n = from; n < to; ++n)
            rows.lines.push_front("line " + std::to_string(n));
        list.Grew(to - from, list.Width("line 00"));
    };
    pushNumbered(0, 50);
    QScrollBar* bar = list.verticalScrollBar();
    const int inView = bar->pageStep();
    ASSERT_GT(inView, 1);
    // The bar counts rows, not pixels: its page is the number of rows in view, and its end is
    // where the last row reaches the bottom.
    EXPECT_EQ(bar->maximum(), 50 - inView);

    const int rowHeight = QFontMetrics(list.font()).height() + 2;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(10, rowHeight * 2 + rowHeight / 2));
    ASSERT_EQ(list.CurrentRow(), 2);
    EXPECT_EQ(list.Line(list.CurrentRow()), "line 47");

    pushNumbered(50, 53);
    // Three lines came in above, so the chosen one has moved from row 2 to row 5. The choice
    // belongs to the line and not to the row number.
    EXPECT_EQ(list.Line(list.CurrentRow()), "line 47");
    EXPECT_EQ(bar->value(), 0); // the view keeps its top row: the newest lines show there
    EXPECT_EQ(bar->maximum(), 53 - inView);

    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.Line(list.CurrentRow()), "line 0");
    EXPECT_EQ(bar->value(), bar->maximum()); // scrolled to the chosen line
    rows.lines.resize(50);
    list.Shrank(3);
    EXPECT_EQ(list.CurrentRow(), -1); // its line left the list
    EXPECT_EQ(list.count(), 50);
    EXPECT_LE(bar->value(), bar->maximum());

    // Sideways as far as the widest line and 90 pixels more.
    const std::string wide(200, 'W');
    rows.lines.push_front(wide);
    list.Grew(1, list.Width(wide));
    const int extent = 200 * QFontMetrics(list.font()).horizontalAdvance(QChar('W')) + 90;
    // The bar ends where the right edge of the extent meets the right edge of the view, hence the
    // extent less the view's width.
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), extent - list.viewport()->width());
    rows.lines.clear();
    list.Cleared();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    // Clearing also forgets the widest line, otherwise an empty list could still be scrolled
    // sideways.
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
}

// The line under the lists shows the store: the frames stored from the log; a store that cannot
// be opened is told, and the centre logs and answers all the same.
TEST_F(DialogTest, TheStatusLineShowsTheStore) {
    Run([&](CTollmarkDlg& d) {
        uint16_t port = Connect(d);
        TestClient logger;
        ASSERT_TRUE(logger.Connect(port));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(logger.Send(NumberedFrame(1, i)));
            ASSERT_EQ(logger.Read(4), "@888");
        }
        // Frames are answered before they need be in the store, so the line is refreshed and read
        // until the count is reached. It is compared whole, so a notice of refused or unanswered
        // frames in front would fail the test too.
        EXPECT_TRUE(ProcessUntil([&] {
            d.OnTimer(IDT_CLOCK);
            return d.GetItemText(IDC_STATUS) == "Stored: 3 frames";
        })) << d.GetItemText(IDC_STATUS);
        d.close();
    });
    {
        // The inner block closes the file, and so writes it out, before the next window reads its
        // settings.
        std::ofstream ini(Folder() + "/Tollmere.ini");
        ini << "[Store]\r\nDatabase=/nonexistent/folder/x.db\r\n";
    }
    Run([&](CTollmarkDlg& d) {
        d.OnTimer(IDT_CLOCK);
        EXPECT_EQ(d.GetItemText(IDC_STATUS).rfind("Store not open: ", 0), 0u) << d.GetItemText(IDC_STATUS);
        uint16_t port = Connect(d);
        TestClient logger;
        ASSERT_TRUE(logger.Connect(port));
        ASSERT_TRUE(logger.Send(NumberedFrame(2, 0)));
        EXPECT_EQ(logger.Read(4), "@888");
        d.close();
    });
    // Read after the window has gone. The frame is in the log once, although there was no open
    // store to take it.
    EXPECT_EQ(LoggedFrames(Folder() + "/DataLog")[NumberedFrame(2, 0)], 1);
}
