// The network path: module discovery, the query of the loggers behind the modules and the TCP
// command sessions, against modules the simulator plays on loopback addresses of their own.
#include "FenwitFixture.h"

#include "platform/net/UdpSocket.h"
#include "setup/fenwit/CMysocket.h"
#include "setup/fenwit/ModuleNetwork.h"
#include "setup/fenwit/StopSignal.h"
#include "setup/fenwit/pages/CDeviceSetup.h"
#include "tools/loggersim/FenwitModuleNetwork.h"

namespace {

// Port 0 lets the system pick a free port, and LocalPort tells which one it gave. A result of 0
// means that the bind failed, which SetUp turns into a fatal failure.
uint16_t FreeUdpPort() {
    plat::UdpSocket probe;
    if (probe.Bind("127.0.0.1", 0) != plat::NetStatus::Ok)
        return 0;
    return probe.LocalPort();
}

// Points the tool's global network configuration at modules that m_net plays on loopback. A test
// adds its modules, runs DiscoverNetDevices to fill g_NetDevices, and only then queries, switches
// or commands them. Results are read on both sides: in g_NetDevices and the window, and in what
// the simulator and its loggers took.
class ModuleNetwork : public FenwitFixture {
protected:
    void SetUp() override {
        FenwitFixture::SetUp();
        // The configuration is a global, so it is copied before the first assertion that can leave
        // SetUp early. TearDown runs after such a failure too, and must have something valid to
        // put back.
        m_saved = g_ModuleNetwork;
        const uint16_t listen = FreeUdpPort();
        ASSERT_NE(listen, 0);
        // The simulator is told where the tool will listen for answers, and returns the port that
        // the tool must send to. The two numbers go into listenPort and modulePort below; swapped,
        // neither side would hear the other.
        const uint16_t port = m_net.Start(listen);
        ASSERT_NE(port, 0);
        // A single loopback address stands in for the broadcast address, so the search stays on
        // this machine.
        g_ModuleNetwork.broadcastAddress = "127.0.0.1";
        g_ModuleNetwork.modulePort = port;
        g_ModuleNetwork.listenPort = listen;
        g_ModuleNetwork.localAddress = "127.0.0.1";
        // Short waits are enough because the modules answer from the same machine.
        g_ModuleNetwork.replyWaitMs = 300;
        g_ModuleNetwork.switchWaitMs = 30;
        g_ModuleNetwork.settleWaitMs = 50;
        g_ModuleNetwork.queryPauseMs = 5;
        m_loggers[1].SetModelCode('1');
        m_loggers[1].SetProfile(3);
        m_loggers[2].SetModelCode('1'); // profile 0 belongs to model 0: invalid over the network
        m_loggers[3].SetStationId("777777");
    }
    void TearDown() override {
        // The simulator stops before anything else is taken down, since its modules hold pointers
        // into m_loggers. One test has already called Stop by then, so a second call has to be
        // harmless.
        m_net.Stop();
        g_ModuleNetwork = m_saved;
        FenwitFixture::TearDown();
    }
    // Returns the index by which TcpPort, WorkMode and Commands name the module. Work mode 0 is a
    // UDP client, 1 a TCP client and 3 a TCP server. A refused module is reported with EXPECT,
    // because ASSERT cannot be used in a function that returns a value.
    int Add(const std::string& mac, const std::string& address, int workMode, int logger) {
        loggersim::FenwitModuleNetwork::Module module;
        module.mac = mac;
        module.address = address;
        module.workMode = workMode;
        module.logger = &m_loggers[logger];
        const int index = m_net.AddModule(module);
        EXPECT_GE(index, 0) << address;
        return index;
    }
    // The four modules: a TCP client, a UDP client of a model-1 logger, a model-1 logger reporting
    // a model-0 profile, and a TCP server.
    void AddFour() {
        Add("00:1A:00:00:00:01", "127.0.0.2", 1, 0);
        Add("00:1A:00:00:00:02", "127.0.0.3", 0, 1);
        Add("00:1A:00:00:00:03", "127.0.0.4", 1, 2);
        Add("00:1A:00:00:00:04", "127.0.0.5", 3, 3);
    }
    // A missing module is reported with its MAC and a default record is returned, so the caller's
    // own checks still run and may fail as well.
    NetDeviceRecord Found(const std::string& mac) {
        NetDeviceRecord record;
        EXPECT_TRUE(g_NetDevices.Find(mac, record)) << mac;
        return record;
    }

    ModuleNetworkConfig m_saved;
    loggersim::FenwitModuleNetwork m_net;
    // Modules point into this array. It is declared after m_net and so destroyed before it, which
    // is why TearDown stops the simulator explicitly.
    loggersim::FenwitSerialLogger m_loggers[4];
    // Handed to discovery and query, but not raised by a test here, so those runs go to their
    // natural end.
    StopSignal m_stop;
};

} // namespace

TEST_F(ModuleNetwork, DiscoveryTakesEachModuleOnceAndOnlyFromItsOwnAddress) {
    AddFour();
    loggersim::FenwitModuleNetwork::Module liar;
    liar.mac = "00:1A:00:00:00:09";
    liar.address = "127.0.0.9";
    liar.reportedAddress = "127.0.0.2"; // would turn another module's commands to itself
    m_net.AddModule(liar);
    CMysocket socket;
    ASSERT_TRUE(DiscoverNetDevices(socket, m_stop));
    ASSERT_TRUE(DiscoverNetDevices(socket, m_stop)); // found again: replaced, not doubled
    const auto modules = g_NetDevices.Snapshot();
    ASSERT_EQ(modules.size(), 4u);
    const NetDeviceRecord first = Found("00:1A:00:00:00:01");
    EXPECT_EQ(first.moduleAddress, "127.0.0.2");
    // The record keeps the port as text, and it has to be the one the simulator opened for index
    // 0, since later command sessions connect there.
    EXPECT_EQ(first.modulePort, std::to_string(m_net.TcpPort(0)));
    EXPECT_EQ(first.workModeText, "TCP Client");
    // Discovery only learns about the module. The profile belongs to the logger behind it and
    // keeps this marker until QueryNetDevices has asked.
    EXPECT_EQ(first.profile, ProfileBeingRead);
    EXPECT_EQ(Found("00:1A:00:00:00:02").workModeText, "UDP Client");

    // The answers' port taken by another program: no module is found, and the tool says why.
    g_NetDevices.Clear();
    // Holds the listening port until the end of the test, so the bind inside the next discovery
    // fails. The device list was emptied first; otherwise the four earlier modules would hide
    // whether something was added.
    plat::UdpSocket busy;
    ASSERT_EQ(busy.Bind("", g_ModuleNetwork.listenPort), plat::NetStatus::Ok);
    EXPECT_FALSE(DiscoverNetDevices(socket, m_stop));
    EXPECT_TRUE(g_NetDevices.Snapshot().empty());
    ASSERT_EQ(m_prompts.Boxes().size(), 1u);
    EXPECT_EQ(m_prompts.Boxes()[0].text, "Broadcast Port is occupied!\n");
    EXPECT_EQ(m_prompts.Boxes()[0].caption, "Broadcast Error");
}

TEST_F(ModuleNetwork, TheQueryAsksTheLoggersAndGivesEachModuleItsRoleBack) {
    AddFour();
    const int far = Add("00:1A:00:00:00:05", "127.1.0.5", 1, 0); // another network's
    Window();
    g_ConnectionType = ConnectionEthernet;
    Book().show();
    Book().OnShowWindow(true);
    // With the scan timer off, the one explicit discovery below is the only search, and the checks
    // of commands and roles are not disturbed by another.
    Book().KillTimer(IDT_AUTO_SCAN);
    CMysocket socket(&Window()); // the window refreshes the book at each notice, reading the map
    ASSERT_TRUE(DiscoverNetDevices(socket, m_stop));
    QueryNetDevices(socket, m_stop);
    // Profile 0 is valid here because logger 0 keeps its default model. Logger 2 also reports
    // profile 0, but with model code '1', and is judged invalid below.
    EXPECT_EQ(Found("00:1A:00:00:00:01").profile, 0);
    EXPECT_EQ(Found("00:1A:00:00:00:01").deviceId, "654321");
    EXPECT_EQ(Found("00:1A:00:00:00:01").setupPassword, "520617");
    EXPECT_EQ(Found("00:1A:00:00:00:02").profile, 3);
    EXPECT_EQ(Found("00:1A:00:00:00:03").profile, ProfileInvalid)
        << "a model-0 profile from a model-1 logger";
    EXPECT_EQ(Found("00:1A:00:00:00:04").deviceId, "777777");
    EXPECT_EQ(Found("00:1A:00:00:00:05").profile, ProfileBeingRead)
        << "another network's module is not asked";
    EXPECT_TRUE(m_net.Commands(far).empty());
    // The whole list is compared, so a repeated, additional or reordered command fails the test
    // too.
    EXPECT_EQ(m_net.Commands(0), (std::vector<std::string>{"HKLNVE#CHEACK1#", "HKLNVE#CHEACK3#"}));
    // Each back in the role it reported.
    EXPECT_EQ(m_net.WorkMode(0), 1);
    // The role each module goes back to is the one it reported, not a fixed one: 0, 1 and 3 come
    // back as 0, 1 and 3.
    EXPECT_EQ(m_net.WorkMode(1), 0);
    EXPECT_EQ(m_net.WorkMode(3), 3);
    EXPECT_EQ(Found("00:1A:00:00:00:02").workModeText, "UDP Client");
    CListCtrl* list = Book().List();
    ASSERT_EQ(list->GetItemCount(), 5);
    // The last module added stands in the first row. Counting back from 05, row 3 is the module
    // ending in 02, whose logger has profile 3.
    EXPECT_EQ(list->GetItemText(0, 1), "00:1A:00:00:00:05");
    // Profiles are stored from 0 and shown from 1, so 3 reads "Profile 4".
    EXPECT_EQ(list->GetItemText(3, 4), "Profile 4");
}

TEST_F(ModuleNetwork, ABatchCommandGoesOverItsOwnTcpSession) {
    const int server = Add("00:1A:00:00:00:04", "127.0.0.5", 3, 3);
    Window();
    g_ConnectionType = ConnectionEthernet;
    // The global current device decides where a batch goes. Address and port are both needed, as
    // each simulated module has a TCP port of its own.
    g_CurrentDevice.moduleAddress = "127.0.0.5";
    g_CurrentDevice.modulePort = std::to_string(m_net.TcpPort(server));
    // Queueing only starts the work. The logger and the status line may be checked only after
    // WaitBatchEnd.
    ASSERT_TRUE(QueueBatch(&Window(), nullptr, BATCH_SINGLE, "", {{11018, "QWBTRF#SMAR:007#"}}));
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(m_loggers[3].Setting("SMAR"), "007");
    EXPECT_EQ(Window().StatusText(), "Command Success");
    EXPECT_EQ(m_net.Commands(server).back(), "QWBTRF#SMAR:007#") << "without a line end, unchanged";

    // A live frame that the logger pushes first is skipped, except for the status enquiry.
    loggersim::FenwitModuleNetwork::Module pushing;
    pushing.mac = "00:1A:00:00:00:06";
    pushing.address = "127.0.0.6";
    pushing.workMode = 3;
    pushing.pushLiveFrame = true;
    // The same logger as before, now behind a module that speaks first, so any difference in
    // behaviour comes from the pushed frame.
    pushing.logger = &m_loggers[3];
    const int pusher = m_net.AddModule(pushing);
    g_CurrentDevice.moduleAddress = "127.0.0.6";
    g_CurrentDevice.modulePort = std::to_string(m_net.TcpPort(pusher));
    ASSERT_TRUE(QueueBatch(&Window(), nullptr, BATCH_VERSION, "", {{10001, "HKLNVE#VAR#"}}));
    ASSERT_TRUE(WaitBatchEnd());
    // The version text can only come from the reply to the command, which shows that the live
    // frame before it was not taken as the answer.
    EXPECT_EQ(Pages().SetupPage()->GetItemText(IDC_SETUP_TIPS), "Firmware V3.12 Build 230510");
    ASSERT_TRUE(QueueBatch(&Window(), nullptr, BATCH_STATUS, "", {{10012, "HKLNVE#STATUS#"}}));
    ASSERT_TRUE(WaitBatchEnd());
    EXPECT_EQ(Window().StatusText(), "Command Success");

    // A module that takes no connection: the command ends its wait at once, as a failure.
    m_net.Stop();
    // The value differs from the 007 set before, so the last check can tell a command that failed
    // from one that arrived.
    ASSERT_TRUE(QueueBatch(&Window(), nullptr, BATCH_SINGLE, "", {{11018, "QWBTRF#SMAR:008#"}}));
    ASSERT_TRUE(WaitBatchEnd(10000));
    EXPECT_EQ(Window().StatusText(), "Command Fail");
    EXPECT_EQ(m_loggers[3].Setting("SMAR"), "007");
}

TEST_F(ModuleNetwork, ClosingTheToolGivesTheCurrentModuleItsRoleBack) {
    const int module = Add("00:1A:00:00:00:02", "127.0.0.3", 0, 1);
    CMysocket socket;
    ASSERT_TRUE(DiscoverNetDevices(socket, m_stop));
    SwitchModuleMode(socket, Found("00:1A:00:00:00:02"), "TCP Server");
    // Waits until the module has really left its reported role. Without this the final check for
    // mode 0 could pass although nothing was restored.
    ASSERT_TRUE(ProcessUntil([&] { return m_net.WorkMode(module) == 3; }, 2000));
    Window();
    // The MAC ties the current device to its discovered record, which tells the role the module
    // had reported.
    g_CurrentDevice.moduleMac = "00:1A:00:00:00:02";
    Window().close();
    EXPECT_FALSE(Window().IsRunning());
    // The role change reaches the module a little after the window has closed, so it is awaited
    // for up to two seconds.
    EXPECT_TRUE(ProcessUntil([&] { return m_net.WorkMode(module) == 0; }, 2000))
        << "UDP Client, as it reported";
}
