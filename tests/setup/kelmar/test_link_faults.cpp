// The serial link misbehaving: a reply that arrives in pieces with pauses, an identity reply
// whose fields are not whole, and a device that goes away in the middle of a session.
#include "KelmarFixture.h"

#include "setup/common/ReplyHelpers.h"
#include "setup/kelmar/KelmarCommands.h"

#include <QWidget>

namespace {
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The identity reply (the second answer of a connection) in two pieces, `gapMs` apart.
loggersim::SerialLogger::Faults SplitIdentity(int gapMs) {
    loggersim::SerialLogger::Faults f;
    f.after = 1; // "OK:0" comes whole
    f.count = 1;
    f.splitPieces = 2;
    f.splitGapMs = gapMs;
    return f;
}
} // namespace

using LinkFaults = KelmarFixture;

TEST_F(LinkFaults, AnIdentityReplyInTwoPiecesIsJudgedOnceWhole) {
    StartLogger();
    m_logger.SetPasswords("135791", "246802");
    m_logger.SetFaults(SplitIdentity(700)); // longer than a read round
    ClickConnect();
    ASSERT_TRUE(ProcessUntil([&] { return !Window().DeviceId().empty(); })) << Window().ResultLine();
    EXPECT_EQ(Window().DeviceId(), "123456");
    EXPECT_EQ(Window().ResultLine(), "Command Success");
    EXPECT_EQ(Window().RepliesDispatched(), 2); // "OK:0" and the whole identity
    ASSERT_EQ(g_AddressBook.size(), 1u);
    EXPECT_EQ(g_AddressBook["123456"].Enquiry_PWD, "135791");
    EXPECT_EQ(g_AddressBook["123456"].Setup_PWD, "246802");
    EXPECT_TRUE(m_prompts.Texts().empty());
}

TEST_F(LinkFaults, AnIdentityThatNeverEndsTimesOutAndBooksNothing) {
    StartLogger();
    m_logger.SetFaults(SplitIdentity(6000));
    ClickConnect();
    ASSERT_TRUE(ProcessUntil([&] { return Window().ReadingReply() && m_logger.AnswersSent() >= 1; }));
    ProcessFor(1200); // the first piece is in, several empty rounds have passed
    EXPECT_TRUE(Window().ReadingReply());
    EXPECT_EQ(Window().RepliesDispatched(), 1);
    Tick(91);
    EXPECT_EQ(Window().ResultLine(), "Command Time Out");
    EXPECT_FALSE(Window().ReadingReply());
    EXPECT_TRUE(g_AddressBook.empty());
    EXPECT_TRUE(Window().DeviceId().empty());
    // What came is in the log, passwords masked, but it was never taken as a logger.
    EXPECT_TRUE(Has(RecvLog(), "#STC1:")) << RecvLog();
    EXPECT_EQ(Window().RepliesDispatched(), 1);
}

TEST_F(LinkFaults, AnIdentityWithMalformedFieldsFailsAndBooksNothing) {
    struct Case {
        const char* what;
        std::string station, enquiry, setup;
    };
    const Case cases[] = {
        {"short station ID", "1234", "471302", "520617"},
        {"short enquiry password", "123456", "4713", "520617"},
        {"long setup password", "123456", "471302", "5206170"},
        {"blank in a password", "123456", "47 302", "520617"},
        {"empty passwords", "123456", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_dialog.reset();
        m_logger.Stop();
        ResetKelmarGlobals();
        m_prompts.Clear();
        m_logger.SetStationId(c.station);
        m_logger.SetPasswords(c.enquiry, c.setup);
        StartLogger();
        ClickConnect();
        ASSERT_TRUE(ProcessUntil([&] { return Window().ResultLine() == "Data Error"; }))
            << Window().ResultLine();
        ASSERT_EQ(m_prompts.Texts().size(), 1u);
        EXPECT_TRUE(Has(m_prompts.Texts()[0], "Nothing was added")) << m_prompts.Texts()[0];
        EXPECT_TRUE(g_AddressBook.empty());
        EXPECT_TRUE(Window().DeviceId().empty());
        Tick();
        EXPECT_FALSE(Window().HasTimer(IDT_COMMAND_PROGRESS));
    }
}

// A logger that answers its identity enquiry with a frame that never ends and never stops: the
// read ends at the reply bound, long before the command's time-out, and nothing is booked.
TEST_F(LinkFaults, AnEndlessReplyIsDroppedAtTheBound) {
    StartLogger();
    loggersim::SerialLogger::Faults flood;
    flood.after = 1; // "OK:0" comes whole
    flood.count = 1;
    flood.garbage = true;
    flood.garbageBytes = "#STC1:123456,001;" + std::string(MaxSerialReplyBytes, 'x');
    m_logger.SetFaults(flood);
    ClickConnect();
    ASSERT_TRUE(ProcessUntil([&] { return Has(RecvLog(), ReplyTooLongText); }, 20000)) << RecvLog();
    EXPECT_FALSE(Window().ReadingReply());
    EXPECT_EQ(Window().RepliesDispatched(), 1); // "OK:0" only
    EXPECT_TRUE(g_AddressBook.empty());
    EXPECT_TRUE(Window().DeviceId().empty());
    EXPECT_FALSE(Has(RecvLog(), "xxxxxxxx")) << "the dropped bytes are not logged";
}

TEST_F(LinkFaults, APtyClosedMidSessionIsNoticedAtOnce) {
    Connect();
    // On the module page, where the close box does nothing.
    QTest::mouseClick(Window().ItemAs<QPushButton>(IDC_NEXT), Qt::LeftButton);
    ASSERT_EQ(Window().WizardStep(), 1);
    ASSERT_TRUE(ProcessUntil([&] { return g_WifiReadQueue.size() < 5; }));

    m_logger.Stop();
    ASSERT_TRUE(ProcessUntil([&] { return !Window().Comm().PortOpen(); }, 3000));
    EXPECT_EQ(Window().ResultLine(), "Communication Error");
    EXPECT_FALSE(Window().HasTimer(IDT_COMMAND_PROGRESS));
    EXPECT_EQ(Window().WizardStep(), 0);
    EXPECT_TRUE(Book().isVisible());
    EXPECT_FALSE(Window().WifiPage()->isVisible());
    EXPECT_EQ(Window().GetItemText(IDC_NEXT), "Next");
    EXPECT_TRUE(Window().DeviceId().empty());
    EXPECT_TRUE(g_WifiReadQueue.empty());
    EXPECT_EQ(g_AddressBook["123456"].m_usbLink, 0);
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_TRUE(Has(m_prompts.Texts()[0], "COM3")) << m_prompts.Texts()[0];

    // Plugged in again: the person connects as before.
    StartLogger();
    ClickConnect();
    ASSERT_TRUE(ProcessUntil([&] { return !Window().DeviceId().empty(); })) << Window().ResultLine();
    EXPECT_EQ(Window().ResultLine(), "Command Success");
    EXPECT_EQ(g_AddressBook["123456"].m_usbLink, 1);
}

TEST_F(LinkFaults, ADeviceGoneWhileACommandWaitsFailsThatCommand) {
    Connect();
    loggersim::SerialLogger::Faults silent;
    silent.silent = true;
    m_logger.SetFaults(silent);
    g_CurrentCommandId = 11004;
    Window().SendDeviceCommand("QWBTRF#TM:2501011200#");
    ASSERT_TRUE(m_logger.WaitForReceived(3, std::chrono::milliseconds(2000)));
    EXPECT_EQ(Window().ResultLine(), "Command Progressing ...");
    m_logger.Stop();
    ASSERT_TRUE(ProcessUntil([&] { return Window().ResultLine() == "Communication Error"; }, 3000));
    EXPECT_FALSE(Window().Comm().PortOpen());
    EXPECT_FALSE(Window().HasTimer(IDT_COMMAND_PROGRESS));
    // A command after that is refused as on a closed port.
    m_prompts.Clear();
    g_CurrentCommandId = 11004;
    Window().SendDeviceCommand("QWBTRF#TM:2501011200#");
    ASSERT_EQ(m_prompts.Texts().size(), 1u);
    EXPECT_EQ(m_prompts.Texts()[0], "Please connect usb first!");
}
