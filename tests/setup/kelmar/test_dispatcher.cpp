// Routes of the reply dispatcher that need a connected logger behind them.
#include "KelmarFixture.h"

#include "setup/kelmar/KelmarCommands.h"

namespace {
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
} // namespace

// Replies go straight into the window's DispatchReply, so a test picks their text freely, while a
// command the dispatcher sends in answer still travels to the simulated logger and is read back
// with LastSent. Call Ready first where LastSent is used: it sets the count of messages already
// seen.
class Dispatcher : public KelmarFixture {
protected:
    // A reply arriving for command `id`, as the engine hands it over.
    void Reply(int id, const std::string& text) {
        // The id goes into both the global and the window's record. The global is also where tests
        // look afterwards: a chained command shows there as a new id.
        g_CurrentCommandId = id;
        Window().Record().m_currentId = id;
        Window().DispatchReply(3, text);
    }
    std::string LastSent() {
        // Waits up to 3 seconds for one message more than were seen before. If none comes, the
        // newest earlier message is returned, or an empty string when there was none at all.
        m_logger.WaitForReceived(m_seen + 1, std::chrono::milliseconds(3000));
        const auto got = m_logger.Received();
        m_seen = got.size();
        return got.empty() ? std::string() : got.back();
    }
    void Ready() {
        Connect();
        ProcessFor(300);
        // The messages sent while connecting count as seen, so LastSent waits for one sent after
        // this point.
        m_seen = m_logger.Received().size();
    }
    std::size_t m_seen = 0;
};

TEST_F(Dispatcher, EnquiryChainsFollowTheCurrentTab) {
    Ready();
    int tab = 3;
    // The hook captures tab by reference, so the later assignment changes what the dispatcher is
    // told without setting the hook again.
    Window().Hooks().currentTab = [&] { return tab; };
    Reply(10004, "#STC3:123456,001;AD01:1;#");
    EXPECT_EQ(g_CurrentCommandId.load(), 10005);
    EXPECT_EQ(LastSent(), "HKLNVE#CHEACK4#");

    // The same reply that led to 10005 on tab 3 ends the chain on tab 1: the id stays at 10004 and
    // the result is shown.
    tab = 1;
    Reply(10004, "#STC3:123456,001;AD01:1;#");
    EXPECT_EQ(g_CurrentCommandId.load(), 10004);
    EXPECT_EQ(Window().ResultLine(), "Command Success");

    Reply(10006, "#STC5:123456,001;BTM1:0;#");
    EXPECT_EQ(g_CurrentCommandId.load(), 10017);
    EXPECT_EQ(LastSent(), "HKLNVE#STATUS#");

    Reply(10002, "#STC1:123456,001;DC:1;PS:471302,520617;#");
    EXPECT_EQ(g_CurrentCommandId.load(), 10003);
}

TEST_F(Dispatcher, ABatchConfirmationWithAnotherIdAddsAnEntry) {
    Ready();
    Reply(CMD_BATCH, "#STS:000777,Set success!#");
    EXPECT_EQ(Window().DeviceId(), "000777");
    // Checked before the lookups below, because operator[] on a map adds a missing key and would
    // hide that the entry was never made.
    ASSERT_EQ(g_AddressBook.count("000777"), 1u);
    EXPECT_EQ(g_AddressBook["000777"].Enquiry_PWD, "471302");
    EXPECT_EQ(g_AddressBook["000777"].m_usbLink, 1);
    // The connected flag moves: 000777 takes it over and the entry of the logger connected before
    // loses it.
    EXPECT_EQ(g_AddressBook["123456"].m_usbLink, 0);
    EXPECT_EQ(Window().Record().m_resultCode, RESULT_SUCCESS);
}

TEST_F(Dispatcher, AModuleWriteReplyInTwoPiecesIsHandledOnce) {
    Ready();
    std::vector<std::string> parsed;
    Window().Hooks().parseModuleReply = [&](int, const std::string& r) {
        parsed.push_back(r);
        return 0;
    };
    // Connecting has already written to the log, so the check is against this copy and not against
    // an empty log.
    const std::string before = RecvLog();
    // Without its closing line ends the piece is held back, neither parsed nor logged. The next
    // piece completes it, the handler gets the joined "+ok\r\n\r\n" once, and the buffer is left
    // empty for the next reply.
    Reply(6017, "+o");
    EXPECT_TRUE(parsed.empty());
    EXPECT_EQ(RecvLog(), before);
    Reply(6017, "k\r\n\r\n");
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0], "+ok\r\n\r\n");
    EXPECT_TRUE(g_WifiReplyBuffer.empty());
}

TEST_F(Dispatcher, StopEmptiesTheModuleReadQueue) {
    Ready();
    g_WifiReadQueue = {{6018, "AT+WSKEY\r\n"}, {6020, "AT+WANN\r\n"}};
    // Stop has to come before the reply: a complete answer to 6016 arrives afterwards, and the
    // unchanged id shows that neither 6018 nor 6020 was started.
    Window().OnBnClickedStop();
    Reply(6016, "+ok=home\r\n\r\n");
    EXPECT_EQ(g_CurrentCommandId.load(), 6016); // nothing further was sent
    Window().OnTimer(IDT_COMMAND_PROGRESS);
    EXPECT_EQ(Window().ResultLine(), "Command Stop");
}

TEST_F(Dispatcher, InitialisationGivesTheEntryFactoryValues) {
    Ready();
    Reply(CMD_RESET, "initialize succesed!");
    // The entry stays under its old key 123456; it is the Device_ID field inside it that becomes
    // 000000.
    EXPECT_EQ(g_AddressBook["123456"].Device_ID, "000000");
    EXPECT_EQ(g_AddressBook["123456"].Setup_PWD, "520617");
    EXPECT_TRUE(Has(RecvLog(), "Initialization Completed!"));
    EXPECT_EQ(Window().ResultLine(), "Command Success");
}

TEST_F(Dispatcher, AnAlertTextReadWithoutArrowKeepsWaiting) {
    Ready();
    g_CurrentCommandId = 19100;
    // A real send is needed here, because it starts the progress whose line the tick below must
    // leave standing.
    Window().SendDeviceCommand("HKLNVE#EMS:00#");
    Reply(19100, "garbled");
    Window().OnTimer(IDT_COMMAND_PROGRESS);
    EXPECT_EQ(Window().ResultLine(), "Command Progressing ...");
    Reply(19100, "00->High alarm");
    EXPECT_EQ(Window().ResultLine(), "Command Success");
}

TEST_F(Dispatcher, ARefusedModuleRestartKeepsTheWizardOnTheModulePage) {
    Ready();
    Reply(CMD_WIFI_RESTART, "#STS:123456,Set fail!#");
    EXPECT_EQ(Window().WizardStep(), 0);
    EXPECT_EQ(Window().ResultLine(), "Command Fail ");
    // Stops the test if no prompt was shown, since back() on an empty vector is undefined.
    ASSERT_FALSE(m_prompts.Texts().empty());
    EXPECT_EQ(m_prompts.Texts().back(), "WiFi Reset fail!");
}

// Which handler judges a reply, told by what it leaves behind: a reply that is neither success
// nor failure, with "SIM Error" standing in the record beforehand.
struct RouteCase {
    int id;
    int resultCode;   // RESULT_SIM: the handler left the code alone
    const char* line; // "before": no result was shown
    // 1 where the text is not taken as the answer and the command goes on waiting for a proper
    // one.
    int keepWaiting;
    int batchReplies; // replies passed on to the batch page
};

class Routes : public Dispatcher, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routes, ByTheIdOfTheCommandInFlight) {
    const RouteCase& c = GetParam();
    Window();
    int batchReplies = 0;
    Window().Hooks().onBatchReply = [&](const std::string&) { ++batchReplies; };
    // The code and the line start with marker values, so a route that touches neither can be told
    // from one that writes a result. For 10018 the code stays RESULT_SIM but its text reaches the
    // line; for 11002 the code changes and the line does not.
    Window().Record().m_resultCode = RESULT_SIM;
    Window().SetItemText(IDC_RESULT_LINE, "before");
    Reply(c.id, "neither");
    EXPECT_EQ(Window().Record().m_resultCode, c.resultCode);
    EXPECT_EQ(Window().ResultLine(), c.line);
    EXPECT_EQ(Window().Record().m_keepWaiting, c.keepWaiting);
    EXPECT_EQ(batchReplies, c.batchReplies);
    EXPECT_TRUE(Has(RecvLog(), "neither"));
}

// Neighbouring ids mark where a route ends: 11029 and 12060 are judged, while 11030 and 12061
// leave both markers alone. 19045 follows the common rule and 19046 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, Routes,
    ::testing::Values(
        RouteCase{10013, RESULT_FAIL, "Command Fail ", 0, 0},      // initialisation
        RouteCase{10000, RESULT_SIM, "before", 1, 0},              // first enquiry, no id
        RouteCase{10001, RESULT_SUCCESS, "Command Success", 0, 0}, // enquiries
        RouteCase{10010, RESULT_SUCCESS, "Command Success", 0, 0},
        RouteCase{10016, RESULT_SUCCESS, "Command Success", 0, 0},
        RouteCase{10017, RESULT_SUCCESS, "Command Success", 0, 0},
        RouteCase{10019, RESULT_SUCCESS, "Command Success", 0, 0},
        RouteCase{10012, RESULT_FAIL, "Command Fail ", 0, 0}, // records
        // No record run waits for these: "Command Progress..." is only for a run that goes on.
        RouteCase{10014, RESULT_FAIL, "Command Fail ", 0, 0},
        RouteCase{10015, RESULT_FAIL, "Command Fail ", 0, 0},
        RouteCase{11002, RESULT_DATA, "before", 0, 0}, // settings with effects
        RouteCase{11029, RESULT_DATA, "before", 0, 0}, RouteCase{15031, RESULT_DATA, "before", 0, 0},
        RouteCase{16009, RESULT_DATA, "before", 0, 0},
        RouteCase{12000, RESULT_DATA, "Data Error", 0, 0}, // common rule
        RouteCase{12060, RESULT_DATA, "Data Error", 0, 0}, RouteCase{12083, RESULT_DATA, "Data Error", 0, 0},
        RouteCase{13107, RESULT_DATA, "Data Error", 0, 0}, RouteCase{14106, RESULT_DATA, "Data Error", 0, 0},
        RouteCase{15024, RESULT_DATA, "Data Error", 0, 0}, RouteCase{19045, RESULT_DATA, "Data Error", 0, 0},
        RouteCase{19055, RESULT_DATA, "Data Error", 0, 0}, RouteCase{20031, RESULT_DATA, "Data Error", 0, 0},
        RouteCase{19100, RESULT_SIM, "before", 1, 0}, // alarm text read
        RouteCase{19146, RESULT_SIM, "before", 1, 0},
        RouteCase{19046, RESULT_SIM, "before", 0, 0},    // alarm text set
        RouteCase{10018, RESULT_SIM, "SIM Error", 0, 0}, // calibration status
        RouteCase{10011, RESULT_SIM, "before", 0, 1},    // batch row
        RouteCase{10020, RESULT_SIM, "before", 0, 0},    // nobody reads it
        RouteCase{11030, RESULT_SIM, "before", 0, 0}, RouteCase{12061, RESULT_SIM, "before", 0, 0}));
