// Relay commands from the live view: a right double-click on a relay LED row queues the
// command, the relay sender takes it to the simulated logger, and the result shows on the
// rows; refusals, silence and the command list.
#include "LiveTestSupport.h"

#include "client/book/AddressBook.h"
#include "client/link/RelayCommandSender.h"
#include "client/live/CCmdManagerDlg.h"
#include "client/live/CRelayOctrlMgDlg.h"
#include "tools/loggersim/NetSimulator.h"

#include <QTableWidget>

namespace {

using namespace livetest;
using D = CLiveDataDlg;
using R = CRelayOctrlMgDlg;

// A listening logger with four relays off, one character per relay. Its password is fixed here, so
// a test provokes a refusal by putting a different one in the address book.
loggersim::NetLogger Logger(const std::string& id) {
    loggersim::NetLogger logger;
    logger.deviceId = id;
    logger.setupPassword = "520617";
    logger.reading.relays = "0000";
    logger.uploadIntervalMs = 0;
    logger.listen = true;
    return logger;
}

// Runs a relay command along its whole path: the double-click puts it into RelayCommandMap,
// m_sender takes it to the simulator, and the outcome comes back through the page's port to
// LedCellTable and the notices. The map, the table and the link settings are global, so the tests
// share them with the code under test.
class Relay : public LiveFixture {
protected:
    void SetUp() override {
        LiveFixture::SetUp();
        // A command can be queued only with link mode 1 and the link not stopped; the table test
        // below switches each of these off in turn.
        g_Settings.LinkMode = 1;
        g_LinkStopped = false;
        SetLiveModes(ModeNone);
        ProfileDisplayModes[0] = ModeSplit;
        ProfileDisplayModes[6] = ModeSplit;
        // Rows 2 and 3 of profile 1 and row 0 of profile 7 on the logger's relays.
        for (auto [profile, row, channel] :
             {std::tuple{0, 2, "O02"}, std::tuple{0, 3, "O03"}, std::tuple{6, 0, "O02"}}) {
            LedCellConfig& led =
                LedCellTable[static_cast<std::size_t>(profile)][static_cast<std::size_t>(row)];
            led.m_deviceId = "100001";
            led.m_channelId = channel;
            led.m_channelType = LedCellConfig::RelayOutput;
            led.m_lightType = 3;
        }
        // A digital row on the same logger serves as the control: a relay result must leave its
        // value alone and a double-click on it must open no dialog.
        LedCellTable[0][5].m_deviceId = "100001";
        LedCellTable[0][5].m_channelId = "D01";
        LedCellTable[0][5].m_channelType = LedCellConfig::DigitalInput;
        // Called for its effect: the page has to exist before its port is taken below, and be
        // painted before a test asks for a row's rectangle.
        Page();
        Paint();
        m_sender.liveView = Page().Port();
        // A logger that answers is read to the end of its reply; only a silent one waits this out.
        m_sender.SetReceiveTimeoutForTest(kAnsweringWaitMs);
    }
    static constexpr int kAnsweringWaitMs = 5000;
    // Kept short because a test with a silent logger spends this wait in full.
    static constexpr int kSilentWaitMs = 300;
    void TearDown() override {
        // The sender is joined first, while the simulator and the page it may still be using
        // exist; the simulator goes next and the page's fixture last.
        m_sender.Join();
        m_sim.reset();
        LiveFixture::TearDown();
    }
    // The book password is what the sender will put into the command, while the simulator keeps
    // its own, so passing anything but the default makes the logger refuse. Calling this again
    // replaces the simulator, and the old book entry has to be deleted beforehand, as the refusal
    // test does.
    void StartLogger(const std::string& bookPassword = "520617",
                     loggersim::NetFault fault = loggersim::NetFault::None) {
        m_sim =
            std::make_unique<loggersim::NetSimulator>(std::vector<loggersim::NetLogger>{Logger("100001")});
        // The logger must be listening before its port is read for the book entry below.
        ASSERT_TRUE(m_sim->Start());
        m_sim->SetFault("100001", fault);
        ASSERT_TRUE(AddDeviceBookEntry("100001", "Boiler house", "WIFI", bookPassword, "471302", "127.0.0.1",
                                       std::to_string(m_sim->ListenPort("100001"))));
    }
    // The right double-click on LED row `row` with the relay dialog answered by `button`.
    void RightDoubleClick(int row, int button) {
        // Zero adds no script, for a click that should open no dialog or for a test that has
        // queued its own scripts. The button is captured by value because the script runs later,
        // inside the dialog.
        if (button)
            m_prompts->modalScripts.push_back([button](plat::Dialog& d) { d.Fire(button); });
        const plat::Rect r = Page().LedRowRect(row);
        Page().OnRButtonDblClk(QPoint(r.left + 4, r.top + 4));
    }
    // One run of the sender, to its end.
    void SendQueued() {
        // One timer call starts the run, and the idle flag marks its end. The limit of 10000 is
        // above the 5000 ms receive time-out, so even a reply that fails to come ends the run
        // before this wait gives up.
        m_sender.OnRelayTimer();
        ASSERT_TRUE(WaitUntil([] { return g_RelaySenderIdle.load(); }, 10000));
        m_sender.Join();
        ProcessFor(50); // the asynchronous notices
    }
    std::size_t Queued() const {
        return RelayCommandMap.With([](auto& map) { return map.size(); });
    }
    CRelayCommandSender m_sender;
    std::unique_ptr<loggersim::NetSimulator> m_sim;
};

TEST_F(Relay, OnGoesToTheLoggerAndItsStatesShowOnTheRows) {
    StartLogger();
    RightDoubleClick(2, plat::IDOK); // "On"
    RelayCommand command;
    // Copies the command out inside With() and reports whether it was there, so the checks below
    // do not run on a default command.
    ASSERT_TRUE(RelayCommandMap.With([&](auto& map) {
        if (!map.count("100001"))
            return false;
        command = map.at("100001");
        return true;
    }));
    EXPECT_EQ(command.m_deviceId, "100001");
    EXPECT_EQ(command.m_channelCode, "O02");
    // The text is the setup password, then the relay number without its leading zero, then the
    // state: O02 switched on becomes "O2:1".
    EXPECT_EQ(command.m_commandText, "520617#O2:1#");
    EXPECT_EQ(command.m_setupPassword, "520617");
    EXPECT_EQ(command.m_deviceIp, "127.0.0.1");
    EXPECT_EQ(command.m_devicePort, std::to_string(m_sim->ListenPort("100001")));
    EXPECT_EQ(command.m_dataType, "WIFI");
    EXPECT_EQ(command.m_status, RelayCommand::Wait);
    EXPECT_EQ(command.m_command, 1);

    // A second command for the logger while the first waits is refused.
    RightDoubleClick(3, R::IDC_OFF);
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  "Another Command is running. Only one command is supported for any device ID at a time."});
    // Still the first command: the map is keyed by device ID, and the refused one must not have
    // replaced it.
    EXPECT_EQ(Queued(), 1u);

    SendQueued();
    // The states are read by position, so O02 is the second character. Row 3 is on O03, the third
    // character, and therefore stays "0" below.
    EXPECT_EQ(m_sim->RelayStates("100001"), "0100");
    EXPECT_EQ(Queued(), 0u);
    // Every relay row of the logger, in the profile shown and in the other one.
    EXPECT_EQ(LedCellTable[0][2].m_value, "1");
    EXPECT_EQ(LedCellTable[0][2].m_lampState, LedCellConfig::RelayOn);
    EXPECT_EQ(LedCellTable[0][3].m_value, "0");
    EXPECT_EQ(LedCellTable[0][3].m_lampState, LedCellConfig::Normal);
    EXPECT_EQ(LedCellTable[6][0].m_lampState, LedCellConfig::RelayOn);
    EXPECT_EQ(LedCellTable[0][5].m_value, ""); // a digital row is not a relay
    // The one text is the refusal from the second double-click above.
    EXPECT_EQ(Texts().size(), 1u);             // success says nothing

    // The queue is empty again after the first run, so this command is accepted where the earlier
    // one for the same logger was refused.
    RightDoubleClick(2, R::IDC_OFF);
    SendQueued();
    EXPECT_EQ(m_sim->RelayStates("100001"), "0000");
    EXPECT_EQ(LedCellTable[0][2].m_lampState, LedCellConfig::Normal);
}

TEST_F(Relay, RefusalAndSilenceAreReported) {
    struct Case {
        const char* name;
        std::string bookPassword;
        loggersim::NetFault fault;
        std::string notice;
        std::string loggerStates; // a silent logger still switches
    };
    // With the wrong password the logger rejects the command and its relays stay at "0000". The
    // silent one carries it out, giving "0100", but the row stays Normal since no reply confirmed
    // the change.
    const Case cases[] = {
        {"wrong password", "999999", loggersim::NetFault::None,
         "Relay command to device 100001 failed: Set fail!", "0000"},
        {"no answer", "520617", loggersim::NetFault::NoAnswer,
         "Relay command to device 100001: no answer from the device.", "0100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the entry of the previous case, whose password and port no longer apply. In the
        // first case there is nothing to delete.
        DeleteDeviceBookEntry("100001", "", "", "", "", "", "");
        m_prompts->Clear();
        StartLogger(c.bookPassword, c.fault);
        m_sender.SetReceiveTimeoutForTest(c.fault == loggersim::NetFault::NoAnswer ? kSilentWaitMs
                                                                                   : kAnsweringWaitMs);
        LedCellTable[0][2].m_lampState = LedCellConfig::Normal;
        RightDoubleClick(2, plat::IDOK);
        SendQueued();
        // The notice arrives asynchronously, so events are processed until it is there before the
        // texts are compared.
        ASSERT_TRUE(ProcessUntil([&] { return !Texts().empty(); }));
        EXPECT_EQ(Texts(), std::vector<std::string>{c.notice});
        EXPECT_EQ(m_sim->RelayStates("100001"), c.loggerStates);
        EXPECT_EQ(LedCellTable[0][2].m_lampState, LedCellConfig::Normal);
        // A command that failed leaves the queue too; it is not kept for another try.
        EXPECT_EQ(Queued(), 0u);
    }
}

TEST_F(Relay, ARelayResultAppliesToTheLoggerTheCommandWentTo) {
    // A reply naming another logger, or none, still belongs to the command's logger; a reply
    // without "O:" changes nothing.
    RelayReplyPoint point;
    // This ID decides which rows change. The reply text below names 999999, yet the rows of 100001
    // must take the states "0100".
    point.m_deviceId = "100001";
    point.m_time = "10:00:00";
    point.m_date = "05-03-2024";
    point.m_value = "#STS:999999,001;O:0100;Set success!;#";
    // The message is sent and not posted, so the local point is still alive while the page reads
    // it and the rows can be checked right after.
    Page().SendMessage(WM_RELAY_RESULT, 0, reinterpret_cast<plat::LPARAM>(&point));
    EXPECT_EQ(LedCellTable[0][2].m_lampState, LedCellConfig::RelayOn);
    EXPECT_EQ(LedCellTable[0][2].m_time, "10:00:00");
    point.m_value = "#STS:100001,001;Set success!;#";
    // A marker value: it survives only if the second reply leaves the row untouched. The value "1"
    // checked below is likewise left from the first reply.
    LedCellTable[0][2].m_lampState = 9;
    Page().SendMessage(WM_RELAY_RESULT, 0, reinterpret_cast<plat::LPARAM>(&point));
    EXPECT_EQ(LedCellTable[0][2].m_lampState, 9);
    EXPECT_EQ(LedCellTable[0][2].m_value, "1");
}

TEST_F(Relay, TheDoubleClickDoesNothingOrRefusesAsATable) {
    struct Case {
        const char* name;
        int linkMode;
        bool linkStopped;
        bool inBook;
        int row;
        int button;
        std::vector<std::string> texts;
        // How many dialogs opened. A passive link or a digital row stops the click before the
        // dialog, while a stopped link or an absent book entry is reported after the dialog is
        // answered with OK, hence one dialog and one text.
        std::size_t dialogs;
    };
    const Case cases[] = {
        {"passive link", 0, false, true, 2, 0, {}, 0},
        {"digital row", 1, false, true, 5, 0, {}, 0},
        {"link stopped", 1, true, true, 2, plat::IDOK, {"Click \"Connect\" to start receiving data."}, 1},
        {"not in the book",
         1,
         false,
         false,
         2,
         plat::IDOK,
         {"Please configuration this device in device manager page."},
         1},
        {"cancel", 1, false, true, 2, plat::IDCANCEL, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteDeviceBookEntry("100001", "", "", "", "", "", "");
        m_prompts->Clear();
        m_prompts->modalRuns.clear();
        if (c.inBook) {
            // Port 1 is good enough here because the sender is not run in this test.
            ASSERT_TRUE(
                AddDeviceBookEntry("100001", "Boiler house", "WIFI", "520617", "471302", "127.0.0.1", "1"));
        }
        g_Settings.LinkMode = c.linkMode;
        g_LinkStopped = c.linkStopped;
        RightDoubleClick(c.row, c.button);
        EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(m_prompts->modalRuns.size(), c.dialogs);
        EXPECT_EQ(Queued(), 0u);
    }
}

TEST_F(Relay, TheCommandListShowsAndDeletesByLogger) {
    RelayCommandMap.With([](auto& map) {
        // Put in out of order, so that the sorted rows checked below are the list's doing. Command
        // 0 shows as "Off" and 1 as "On"; status 0, 1 and 4 show as "Wait", "Sending" and "Time
        // Out".
        for (auto [id, command, status] :
             {std::tuple{"300003", 0, 1}, std::tuple{"100001", 1, 0}, std::tuple{"200002", 1, 4}}) {
            RelayCommand c;
            c.m_deviceId = id;
            c.m_channelCode = "O01";
            c.m_setupPassword = "520617";
            c.m_commandText = "520617#O1:1#";
            c.m_command = command;
            c.m_status = status;
            map[id] = c;
        }
    });
    // "Manage" opens the list and queues nothing.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) { d.Fire(R::IDC_MANAGE); });
    // Played on the second dialog, the list that "Manage" opens from the first. The cast to a
    // reference throws if some other dialog turns up.
    m_prompts->modalScripts.push_back([](plat::Dialog& d) {
        auto& list = dynamic_cast<CCmdManagerDlg&>(d);
        QTableWidget* table = list.List();
        ASSERT_EQ(table->rowCount(), 3);
        auto cell = [&](int row, int column) { return table->item(row, column)->text().toStdString(); };
        EXPECT_EQ(cell(0, 0), "1");
        EXPECT_EQ(cell(0, 1), "100001");
        EXPECT_EQ(cell(1, 1), "200002");
        EXPECT_EQ(cell(2, 1), "300003");
        EXPECT_EQ(cell(0, 3), "On");
        EXPECT_EQ(cell(2, 3), "Off");
        EXPECT_EQ(cell(0, 4), "Wait");
        EXPECT_EQ(cell(1, 4), "Time Out");
        EXPECT_EQ(cell(2, 4), "Sending");
        // Rows alternate in background, the second one being the shaded one.
        EXPECT_EQ(table->item(1, 0)->background().color(), QColor(230, 235, 235));
        EXPECT_EQ(table->item(0, 0)->background().color(), QColor(255, 255, 255));
        EXPECT_EQ(table->item(0, 3)->foreground().color(), QColor(0, 0, 255));
        EXPECT_EQ(table->item(2, 3)->foreground().color(), QColor(255, 0, 0));
        EXPECT_EQ(table->item(1, 4)->foreground().color(), QColor(0, 0, 255));
        // The stored commands hold the password twice, as a field and inside the command text; no
        // column may show either.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(cell(r, c).find("520617"), std::string::npos);

        // A right click on row 2 remembers its logger; the list is rebuilt with another order
        // before Delete, which still removes that logger's command.
        int menus = 0;
        // Counts the menus and returns false, so nothing is picked from the menu itself; the
        // delete handler is called by hand further down.
        list.runMenu = [&](const QPoint&) {
            ++menus;
            return false;
        };
        list.OnRClickList(table->visualItemRect(table->item(1, 2)).center());
        EXPECT_EQ(menus, 1);
        EXPECT_EQ(list.ClickedDevice(), "200002");
        // Erasing 100001 moves 200002 from row 1 to row 0 and puts 300003 in row 1. A delete that
        // went by the clicked row number would now remove the wrong command.
        RelayCommandMap.With([](auto& map) { map.erase("100001"); });
        list.OnTimer(CCmdManagerDlg::kRefreshTimer);
        ASSERT_EQ(table->rowCount(), 2);
        EXPECT_EQ(cell(1, 1), "300003");
        list.OnDeleteCommand();
        EXPECT_EQ(table->rowCount(), 1);
        EXPECT_EQ(cell(0, 1), "300003");
        // Below the rows: no menu.
        list.OnRClickList(QPoint(5, table->viewport()->height() - 2));
        EXPECT_EQ(menus, 1);
        list.Fire(plat::IDOK);
    });
    // With the logger in the book a command could be queued, so its absence from the map at the
    // end shows that "Manage" queued nothing.
    ASSERT_TRUE(AddDeviceBookEntry("100001", "Boiler house", "WIFI", "520617", "471302", "127.0.0.1", "1"));
    RightDoubleClick(2, 0);
    EXPECT_EQ(RelayCommandMap.With([](auto& map) {
        std::vector<std::string> ids;
        for (auto& [id, c] : map)
            ids.push_back(id);
        return ids;
    }),
              std::vector<std::string>{"300003"});
}

} // namespace
