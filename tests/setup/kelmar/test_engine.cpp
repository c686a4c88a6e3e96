// The command engine and the reply dispatcher against the simulated logger on a pseudo-terminal.
#include "KelmarFixture.h"

#include "platform/serial/SerialPort.h"
#include "setup/kelmar/KelmarCommands.h"
#include "shared/xml/XmlDocument.h"

#include <QLabel>

namespace {
// A window that records the page or record replies it is sent.
struct ReplySink : plat::Window {
    std::vector<std::pair<int, std::string>> replies;
    // The handler captures this, so a sink must stay where it was built: a copy or a moved object
    // would leave the handler writing to the first one. Each message is kept as its command id and
    // text, in order of arrival.
    explicit ReplySink(unsigned msg) {
        OnMessage(msg, [this](plat::WPARAM id, plat::LPARAM text) -> plat::LRESULT {
            replies.emplace_back(static_cast<int>(id), MessageText(text));
            return 0;
        });
    }
};

// Counts the entries of a log by their "->[" marker. In "a->[b->[" it finds positions 1 and 5 and
// returns 2; a text without the marker gives 0. Restarting one character further on cannot count a
// marker twice.
int Entries(const std::string& log) {
    int n = 0;
    for (std::size_t at = log.find("->["); at != std::string::npos; at = log.find("->[", at + 1))
        ++n;
    return n;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
} // namespace

using Engine = KelmarFixture;

TEST_F(Engine, ConnectRecordsTheLoggerFromItsFirstEnquiry) {
    Connect();
    CKelvaro_SetupDlg& w = Window();
    const std::vector<std::string> wire = m_logger.Received();
    // The two lines below index the list, so a shorter one has to end the test here.
    ASSERT_GE(wire.size(), 2u);
    EXPECT_EQ(wire[0], "#TORTU#");
    EXPECT_EQ(wire[1], "HKLNVE#CHEACK1#");
    EXPECT_EQ(w.ResultLine(), "Command Success");
    EXPECT_EQ(w.DeviceId(), "123456");
    EXPECT_EQ(w.ModelName(), "Kelmar-B");
    EXPECT_EQ(w.Connection(), "USB");
    // Both values at 0 mark a finished link. A garbled answer to the link word leaves LinkMode at
    // -1, and a refused first enquiry leaves Connecting at 1, as later tests show.
    EXPECT_EQ(w.LinkMode(), 0);
    EXPECT_EQ(w.Connecting(), 0);

    ASSERT_EQ(g_AddressBook.count("123456"), 1u);
    const AddressBookRecord& r = g_AddressBook["123456"];
    EXPECT_EQ(r.Device_Type, "Kelmar-B");
    EXPECT_EQ(r.Enquiry_PWD, "471302");
    EXPECT_EQ(r.Setup_PWD, "520617");
    EXPECT_EQ(r.Device_USBCom, "COM3");
    EXPECT_EQ(r.m_usbLink, 1);

    // The page shows the entry, passwords masked, port chosen.
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_DEVICE_ID), "123456");
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_ENQUIRY_PWD), "******");
    EXPECT_EQ(Book().GetItemText(IDC_BOOK_PORT), "COM3");

    // Link words and the first enquiry are neither logged nor remembered; the group-1 reply is
    // logged with the station code cut and the passwords hidden.
    EXPECT_TRUE(SentLog().empty());
    const std::string recv = RecvLog();
    EXPECT_EQ(Entries(recv), 1);
    EXPECT_TRUE(Has(recv, "#STC1:123456;DC:1;")) << recv;
    EXPECT_TRUE(Has(recv, "PS:******,******;")) << recv;
    EXPECT_FALSE(Has(recv, "471302"));
    EXPECT_FALSE(Has(recv, "OK:0"));

    // The book is on disk, its passwords not in clear.
    std::string file;
    ASSERT_TRUE(plat::ReadFile(Folder() + "/Addressbook.xml", file));
    EXPECT_TRUE(Has(file, "Device_ID=\"123456\"")) << file;
    EXPECT_FALSE(Has(file, "471302"));
    EXPECT_FALSE(Has(file, "520617"));
}

TEST_F(Engine, ModelCodeZeroIsKelmarA) {
    // Set before connecting, because the model name is taken from the replies that come in during
    // the connection.
    m_logger.SetModelCode('0');
    Connect();
    EXPECT_EQ(Window().ModelName(), "Kelmar-A");
    EXPECT_EQ(g_AddressBook["123456"].Device_Type, "Kelmar-A");
}

// The cases run in order over one connection and share the logger's state, so moving one can
// change the result of those after it.
TEST_F(Engine, ResultTexts) {
    Connect();
    struct Case {
        const char* what;
        int id;
        std::string command;
        // Runs just before the command is sent. What it sets on the logger stays in force for the
        // following cases unless it is limited or set back.
        std::function<void()> arrange;
        const char* expected;
    };
    // The leading word tells the two kinds of command apart: the first opens an enquiry, the
    // second a setting.
    const std::string enq = "HKLNVE", set = "QWBTRF";
    const std::vector<Case> cases = {
        {"accepted setting", 11004, set + "#TM:2501011200#", [] {}, "Command Success"},
        {"refused setting", 11005, set + "#SA:9#", [] {}, "Command Fail "},
        {"common rule, refused", 12001, set + "#NOSUCH:1#", [] {}, "Command Fail "},
        // "Command Progress..." while a record run goes on; none waits for this answer.
        {"no record, with no run waiting for it", 10014, enq + "#REDEEM991231235901#", [] {},
         "Command Fail "},
        {"reply of neither kind", 12002, set + "#AD02:02,1,0,0,0,0,0#",
         [&] {
             loggersim::SerialLogger::Faults f;
             f.garbage = true;
             // Limits the garbled answer to one, so the next case gets a regular reply again.
             f.count = 1;
             m_logger.SetFaults(f);
         },
         "Data Error"},
        {"refused credential on a setting", 12003, set + "#AD03:03,1,0,0,0,0,0#",
         [&] { m_logger.SetRejectAllCredentials(true); }, "Password Error"},
        {"refused credential on an enquiry", 10007, enq + "#CHEACK6#", [] {}, "Password Error"},
        {"refused credential on a station setting", 11002, set + "#ST:000999#", [] {}, "Password Error"},
        {"enquiry answered", 10007, enq + "#CHEACK6#", [&] { m_logger.SetRejectAllCredentials(false); },
         "Command Success"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        SendAndWait(c.id, c.command);
        // Whether the timer has stopped by then is not checked: a progress still running is ended
        // by the tick that follows.
        ProcessUntil([&] { return !Window().HasTimer(IDT_COMMAND_PROGRESS); }, 100);
        Tick(); // the progress ends at its next tick when nothing is waited for
        EXPECT_EQ(Window().ResultLine(), c.expected);
        // The success flag has to agree with the text in each case, refused and garbled ones
        // included.
        EXPECT_EQ(Window().ResultShowsSuccess(), std::string(c.expected) == "Command Success");
    }
    // The refused station setting named 000999. A refused change must leave the address book as it
    // was, so no entry may appear under that ID.
    EXPECT_EQ(g_AddressBook.count("000999"), 0u);
}

TEST_F(Engine, ResultCodesWithoutAReplyHandler) {
    EXPECT_EQ(ResultText(RESULT_COMMUNICATION, 12000), "Communication Error");
    EXPECT_EQ(ResultText(RESULT_SIM, 12000), "SIM Error");
    // The id matters for this code: a failure of 10015 reads as a record run going on, where a
    // failed setting shows "Command Fail ". RESULT_NONE and a number that is no known code give an
    // empty text.
    EXPECT_EQ(ResultText(RESULT_FAIL, 10015), "Command Progress...");
    EXPECT_EQ(ResultText(RESULT_NONE, 12000), "");
    EXPECT_EQ(ResultText(17, 12000), "");
}

TEST_F(Engine, StopEndsTheProgressAtTheNextTick) {
    Connect();
    loggersim::SerialLogger::Faults silent;
    // With no answer coming, neither success nor failure can end the progress before Stop does.
    silent.silent = true;
    m_logger.SetFaults(silent);
    const std::string text = "QWBTRF#TM:2501011200#";
    g_CurrentCommandId = 11004;
    Window().SendDeviceCommand(text);
    Tick(3);
    EXPECT_EQ(Window().ResultLine(), "Command Progressing ...");
    // The click alone does not write the result; the tick after it does, and it also removes the
    // timer.
    QTest::mouseClick(Window().ItemAs<QPushButton>(IDC_STOP), Qt::LeftButton);
    Tick();
    EXPECT_EQ(Window().ResultLine(), "Command Stop");
    EXPECT_FALSE(Window().HasTimer(IDT_COMMAND_PROGRESS));
}

TEST_F(Engine, TimeOutAfterNinetyTicks) {
    Connect();
    loggersim::SerialLogger::Faults silent;
    silent.silent = true;
    m_logger.SetFaults(silent);
    g_CurrentCommandId = 12001;
    Window().SendDeviceCommand("QWBTRF#AD01:01,1,0,0,0,0,0#");
    // The number on the Stop button is what remains: after 90 ticks it stands at 1, and the 91st
    // tick brings the time-out.
    Tick(90);
    EXPECT_EQ(Window().ResultLine(), "Command Progressing ...");
    EXPECT_EQ(Window().GetItemText(IDC_STOP), "Stop 1");
    Tick();
    EXPECT_EQ(Window().ResultLine(), "Command Time Out");
    EXPECT_FALSE(Window().HasTimer(IDT_COMMAND_PROGRESS));
}

TEST_F(Engine, ABatchWaitsThreeHundredTicksAndEndsWhenTheBatchDoes) {
    Connect();
    loggersim::SerialLogger::Faults silent;
    silent.silent = true;
    m_logger.SetFaults(silent);
    // Cleared first so that the send below counts as the start of a batch and sets it again.
    g_BatchProgressShown = false;
    g_CurrentCommandId = CMD_BATCH;
    Window().SendDeviceCommand("QWBTRF#SA:1#");
    EXPECT_TRUE(g_BatchProgressShown);
    Tick(150);
    // Later rows do not restart the batch's progress.
    g_CurrentCommandId = CMD_BATCH;
    Window().SendDeviceCommand("QWBTRF#SA:2#");
    // The count goes on from the first row: 301 less the 150 ticks gone by leaves 151. Had the
    // second row started a new progress, the number would be higher.
    EXPECT_EQ(Window().GetItemText(IDC_STOP), "Stop 151");
    // Together with the 150 before, 310 ticks pass, more than the batch's limit. The time-out is
    // recorded in the result code, but the timer lives on as long as the batch flag is set.
    Tick(160);
    EXPECT_EQ(Window().Record().m_resultCode, RESULT_TIME_OUT);
    EXPECT_TRUE(Window().HasTimer(IDT_COMMAND_PROGRESS)); // the batch page still runs
    // Stands for the end of the batch. With the flag down, the next tick may show the recorded
    // result.
    g_BatchProgressShown = false;
    Tick();
    EXPECT_EQ(Window().ResultLine(), "Command Time Out");
}

TEST_F(Engine, AReplySlowerThanTheFirstTickShowsItsOwnResult) {
    Connect();
    // The previous command failed.
    SendAndWait(11005, "QWBTRF#SA:9#");
    Tick();
    ASSERT_EQ(Window().ResultLine(), "Command Fail ");

    loggersim::SerialLogger::Faults slow;
    slow.replyDelayMs = 1200;
    slow.count = 1;
    m_logger.SetFaults(slow);
    // The count is taken before sending, so the wait below ends on this command's reply and not on
    // an earlier one.
    const int before = Window().RepliesDispatched();
    g_CurrentCommandId = 11004;
    Window().SendDeviceCommand("QWBTRF#TM:2501011200#");
    Tick(); // a second passes before the reply
    EXPECT_EQ(Window().ResultLine(), "Command Progressing ...");
    EXPECT_TRUE(Window().HasTimer(IDT_COMMAND_PROGRESS));
    ASSERT_TRUE(ProcessUntil([&] { return Window().RepliesDispatched() > before; }));
    Tick();
    EXPECT_EQ(Window().ResultLine(), "Command Success");
}

TEST_F(Engine, ReadRoundsJoinPiecesIntoOneReply) {
    Connect();
    ReplySink records(WM_RECORD_REPLY);
    Window().Hooks().recordPage = &records;
    loggersim::SerialLogger::Faults split;
    split.splitPieces = 4;
    // Four pieces have three gaps between them, so the reply is spread over about 450 ms.
    split.splitGapMs = 150; // longer than one round in all, never a round without bytes
    split.count = 1;
    m_logger.SetFaults(split);
    SendAndWait(CMD_STATUS, "HKLNVE#STATUS#");
    ASSERT_EQ(records.replies.size(), 1u);
    EXPECT_EQ(records.replies[0].first, CMD_STATUS);
    // These 16 characters are the fixed head of the frame. With the closing '#' checked below,
    // they show that the first and last pieces ended up in the same reply.
    EXPECT_EQ(records.replies[0].second.substr(0, 16), "#STA:123456,001;");
    EXPECT_EQ(records.replies[0].second.back(), '#');
    EXPECT_EQ(Window().ResultLine(), "Command Success");
}

TEST_F(Engine, AnEmptyRoundEndsTheReply) {
    Connect();
    ReplySink pages(WM_PAGE_REPLY);
    Window().Hooks().pageContainer = &pages;
    // This text has no closing '#', so it is the pause between the pieces that ends a reply here,
    // not a complete frame.
    m_logger.SetFirmwareText("Firmware V9.99 Build 250101");
    loggersim::SerialLogger::Faults split;
    split.splitPieces = 2;
    split.splitGapMs = 700; // more than a round
    split.count = 1;
    m_logger.SetFaults(split);
    g_CurrentCommandId = CMD_VERSION;
    Window().SendDeviceCommand("HKLNVE#VAR#");
    ASSERT_TRUE(ProcessUntil([&] { return pages.replies.size() >= 2; }));
    // The text arrives as two replies, and put together they must give the whole of it: nothing is
    // lost at the cut.
    EXPECT_EQ(pages.replies[0].second + pages.replies[1].second, "Firmware V9.99 Build 250101");
    EXPECT_FALSE(pages.replies[0].second.empty());
}

TEST_F(Engine, ACompleteFrameEndsTheRoundsEarly) {
    Connect();
    ReplySink records(WM_RECORD_REPLY);
    Window().Hooks().recordPage = &records;
    loggersim::SerialLogger::Faults late;
    late.replyDelayMs = 500; // each answer; the second comes 500 ms after the frame
    late.count = 2;
    m_logger.SetFaults(late);
    const int before = Window().RepliesDispatched();
    g_CurrentCommandId = CMD_STATUS;
    // Two enquiries go out in one send, so the second answer is on its way while the first is
    // being read. Waiting on for more bytes after the closing '#' would join the firmware text to
    // the status frame.
    Window().SendDeviceCommand("HKLNVE#STATUS#HKLNVE#VAR#");
    ASSERT_TRUE(ProcessUntil([&] { return Window().RepliesDispatched() >= before + 2; }));
    ProcessFor(300);
    ASSERT_EQ(records.replies.size(), 1u);
    const std::string frame = records.replies[0].second;
    EXPECT_EQ(frame.substr(0, 16), "#STA:123456,001;");
    EXPECT_EQ(frame.back(), '#');
    EXPECT_FALSE(Has(frame, "Firmware"));
    // The firmware text came as a reply of its own.
    EXPECT_EQ(Entries(RecvLog()), 3);
}

TEST_F(Engine, AReplyThatKeepsComingPastTenRoundsIsReadToItsEnd) {
    Connect();
    ReplySink records(WM_RECORD_REPLY);
    Window().Hooks().recordPage = &records;
    loggersim::SerialLogger::Faults trickle;
    // Sixteen pieces have 15 gaps of 160 ms, 2400 ms in all. A limit on the number of rounds would
    // cut the reply short, which the comparison of lengths below would show.
    trickle.splitPieces = 16;
    trickle.splitGapMs = 160; // about 2.5 s in all
    trickle.count = 1;
    m_logger.SetFaults(trickle);
    const std::string expected = m_logger.StatusFrame();
    SendAndWait(CMD_STATUS, "HKLNVE#STATUS#");
    ASSERT_EQ(records.replies.size(), 1u);
    EXPECT_EQ(records.replies[0].second.size(), expected.size());
    EXPECT_EQ(Window().ResultLine(), "Command Success");
}

TEST_F(Engine, PasswordSettingIsRememberedButNeverLogged) {
    Connect();
    // The command is kept in full in the map of last commands but stays out of the sent log, so
    // the two places are checked separately.
    SendAndWait(CMD_SET_PASSWORDS, "QWBTRF#PS:111111,222222#");
    std::string remembered;
    ASSERT_TRUE(g_LastCommandMap.Get(CMD_SET_PASSWORDS, remembered));
    EXPECT_EQ(remembered, "QWBTRF#PS:111111,222222#");
    EXPECT_FALSE(Has(SentLog(), "111111"));
    EXPECT_FALSE(Has(SentLog(), "PS:"));
    // The connected logger's entry takes the new passwords, on disk as well.
    EXPECT_EQ(g_AddressBook["123456"].Enquiry_PWD, "111111");
    EXPECT_EQ(g_AddressBook["123456"].Setup_PWD, "222222");
    // Emptied before loading, so that the password checked next can only have come from the file.
    g_AddressBook.clear();
    ASSERT_TRUE(Book().LoadAddressBook());
    EXPECT_EQ(g_AddressBook["123456"].Setup_PWD, "222222");
    Tick();
    EXPECT_EQ(Window().ResultLine(), "Command Success");

    SendAndWait(CMD_STATUS, "HKLNVE#STATUS#");
    // The log shows the command without its leading word: "HKLNVE#STATUS#" is written as
    // "#STATUS#".
    EXPECT_TRUE(Has(SentLog(), "\r\n#STATUS#\r\n")) << SentLog();
    // Unlike the settings command above, this enquiry is not kept in the map.
    EXPECT_FALSE(g_LastCommandMap.Get(CMD_STATUS, remembered));
}

TEST_F(Engine, StationIdSettingMovesTheEntry) {
    Connect();
    SendAndWait(CMD_SET_STATION, "QWBTRF#ST:000123#");
    EXPECT_EQ(Window().DeviceId(), "000123");
    // The key of the entry and the Device_ID inside it change together. An entry left under the
    // old key would describe the same logger twice.
    EXPECT_EQ(g_AddressBook.count("123456"), 0u);
    ASSERT_EQ(g_AddressBook.count("000123"), 1u);
    EXPECT_EQ(g_AddressBook["000123"].Device_ID, "000123");
    EXPECT_EQ(g_AddressBook["000123"].m_usbLink, 1);
    // Commands still go out: the connected logger is in the book under its new ID.
    SendAndWait(11004, "QWBTRF#TM:2501011200#");
    Tick();
    EXPECT_EQ(Window().ResultLine(), "Command Success");
}

TEST_F(Engine, NothingIsSentForALoggerOutsideTheBook) {
    Connect();
    // The port stays open; it is the missing entry alone that holds the command back, without a
    // prompt.
    g_AddressBook.clear();
    // Drops what was sent while connecting, so an empty list below means nothing has gone out
    // since.
    m_logger.ClearReceived();
    g_CurrentCommandId = 11004;
    Window().SendDeviceCommand("QWBTRF#TM:2501011200#");
    ProcessFor(300);
    EXPECT_TRUE(m_logger.Received().empty());
    EXPECT_TRUE(m_prompts.Texts().empty());
}

TEST_F(Engine, AMissingPortIsReportedAndNothingIsSent) {
    // Maps the port name to a path that does not exist. It must be written before the click, which
    // is when the port is opened.
    plat::WritePrivateProfileString("Ports", "COM5", Folder() + "/no-such-tty",
                                    Folder() + "/SerialPorts.ini");
    ClickConnect("COM5");
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_TRUE(Has(m_prompts.Texts()[0], "COM5")) << m_prompts.Texts()[0];
    EXPECT_FALSE(Window().Comm().PortOpen());
    EXPECT_FALSE(Window().HasTimer(IDT_COMMAND_PROGRESS));
}

TEST_F(Engine, ABusyPortIsReportedAndNothingIsSent) {
    StartLogger();
    plat::SerialPort other;
    // Holds the device for the rest of the test, so the window's own attempt to open it is
    // refused.
    ASSERT_TRUE(other.OpenDevice(m_logger.SlavePath()));
    ClickConnect();
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_TRUE(Has(m_prompts.Texts()[0], "in use")) << m_prompts.Texts()[0];
    EXPECT_FALSE(Window().Comm().PortOpen());
    // Gives a command sent by mistake time to arrive before the list is checked for being empty.
    ProcessFor(200);
    EXPECT_TRUE(m_logger.Received().empty());
}

TEST_F(Engine, ALoggerThatNeverAnswersTimesOut) {
    StartLogger();
    loggersim::SerialLogger::Faults silent;
    silent.silent = true;
    m_logger.SetFaults(silent);
    ClickConnect();
    // The ticks are counted from a command that has really gone out, so the test waits for the
    // link word first.
    ASSERT_TRUE(ProcessUntil([&] { return !m_logger.Received().empty(); }));
    ProcessFor(100);
    Tick(90);
    EXPECT_EQ(Window().ResultLine(), "Command Progressing ...");
    Tick();
    EXPECT_EQ(Window().ResultLine(), "Command Time Out");
    EXPECT_TRUE(g_AddressBook.empty());
    EXPECT_TRUE(Window().DeviceId().empty());
}

TEST_F(Engine, ALoggerThatAnswersGarbageFailsTheLink) {
    StartLogger();
    loggersim::SerialLogger::Faults garbage;
    garbage.garbage = true;
    m_logger.SetFaults(garbage);
    ClickConnect();
    ASSERT_TRUE(ProcessUntil([&] { return Window().ResultLine() == "Command Fail "; }));
    EXPECT_EQ(Window().LinkMode(), -1);
    ProcessFor(400);
    // The link word is the only message: after a garbled answer to it the first enquiry is not
    // sent.
    EXPECT_EQ(m_logger.Received(), std::vector<std::string>{"#TORTU#"});
    EXPECT_TRUE(g_AddressBook.empty());
    // A further tick must leave the failure standing and not turn it into a time-out or a success.
    Tick();
    EXPECT_EQ(Window().ResultLine(), "Command Fail ");
    EXPECT_FALSE(Window().HasTimer(IDT_COMMAND_PROGRESS));
}

TEST_F(Engine, ARefusedFirstEnquiryShowsThePasswordError) {
    StartLogger();
    m_logger.SetRejectAllCredentials(true);
    ClickConnect();
    ASSERT_TRUE(ProcessUntil([&] { return Window().ResultLine() == "Password Error"; }));
    // The link word was accepted and the enquiry after it refused, so connecting has begun but not
    // finished, and no entry is made.
    EXPECT_EQ(Window().Connecting(), 1);
    EXPECT_TRUE(g_AddressBook.empty());
}

TEST_F(Engine, ReconnectingClosesThePortFirstAndEmptiesTheEnquiryCache) {
    Connect();
    // Planted by hand so that there is something to clear. The check comes right after the click,
    // before the new connection's replies are waited for.
    g_EnquiryCache["HKLNVE#CHEACK3#1"] = "HKLNVE#CHEACK3#";
    ClickConnect();
    EXPECT_TRUE(g_EnquiryCache.empty());
    ASSERT_TRUE(
        ProcessUntil([&] { return Window().ResultLine() == "Command Success" && !Window().ReadingReply(); }));
    EXPECT_EQ(g_AddressBook["123456"].m_usbLink, 1);
}

TEST_F(Engine, DisconnectClearsTheConnectedFlag) {
    Connect();
    QTest::mouseClick(Book().ItemAs<QPushButton>(IDC_BOOK_DISCONNECT), Qt::LeftButton);
    EXPECT_EQ(Window().ResultLine(), "Disconnect success");
    EXPECT_FALSE(Window().Comm().PortOpen());
    // The window forgets the logger, but its entry stays in the book with the flag at 0.
    EXPECT_TRUE(Window().DeviceId().empty());
    EXPECT_EQ(g_AddressBook["123456"].m_usbLink, 0);
    // The list on the page has to follow the entry, so its status column is checked as well as the
    // flag.
    EXPECT_EQ(Book().List()->GetItemText(0, BookStatusColumn), "0");
}
