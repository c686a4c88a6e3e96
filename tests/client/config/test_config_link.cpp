// The link settings of the configuration page: Connect and Disconnect against a real device
// link owned by a small stand-in for the main window (loopback, ephemeral ports), the page
// following WM_LINK_STATE, the checks before a start, and the settings file written.
#include "ConfigTestSupport.h"

#include "client/link/CDeviceLink.h"
#include "platform/net/LocalAddresses.h"
#include "platform/net/TcpListener.h"
#include "platform/ui/MessagePort.h"
#include "support/Wait.h"

#include <QComboBox>

#include <algorithm>

namespace {

using configtest::ConfigPageTest;
using P = CCDirectModeConfigDlg;

// What the main window does with the page's requests: it owns the link and starts or stops it.
class LinkHost : public plat::Window {
public:
    // The link is built from *this before the constructor body sets its callbacks. The config
    // callback reads g_Settings each time it is called, not once here, so a start works with what
    // the page has stored by then.
    LinkHost() : link(*this) {
        link.config = [] {
            LinkConfig c;
            c.linkMode = g_Settings.LinkMode;
            c.passiveProtocol = g_Settings.ServerProtocol;
            c.passivePort = g_Settings.ServerPort;
            c.listenAddress = g_Settings.ServerIP;
            c.activeProtocol = g_Settings.ClientProtocol;
            return c;
        };
        // No targets are handed out, so the upload test needs no device to dial and no peer on the
        // network.
        link.bookTargets = [] { return std::vector<LinkTarget>{}; };
        link.channelBookHasId = [](const std::string&) { return true; };
        link.setPollTimer = [](bool) {};
        OnMessage(WM_LINK_START, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
            // Counted before StartLink() runs, so a request counts even when the start fails, as
            // it does on an occupied port.
            ++starts;
            link.StartLink();
            return 0;
        });
        OnMessage(WM_LINK_STOP, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
            link.StopLink();
            return 0;
        });
    }
    // The handlers and the link both refer to this object, so the port is closed first, a link not
    // yet stopped is stopped, and JoinAll() runs in either case before the link member is
    // destroyed.
    ~LinkHost() override {
        ClosePort();
        if (!g_LinkStopped)
            link.StopLink();
        link.JoinAll();
    }
    CDeviceLink link;
    int starts = 0;
};

// Listening on port 0 lets the system pick an unused port. The number is read while the probe
// still listens, and the probe is released on return so the link can bind it. A failed listen
// gives 0, which the caller must check.
uint16_t FreeLoopbackPort() {
    plat::TcpListener probe;
    if (probe.Listen("127.0.0.1", 0) != plat::NetStatus::Ok)
        return 0;
    return probe.LocalPort();
}

// Fixture for tests that need a real link. As a member of the derived class, m_host is constructed
// after the base fixture's members and destroyed before them.
class LinkPage : public ConfigPageTest {
protected:
    // The page wired to a real link, as the main window wires it.
    P& LinkedPage() {
        // Both directions are wired here: requests go from page to host, link states from link to
        // page. Settings the page should show at first must be in g_Settings before this call,
        // since Page() creates it on first use.
        P& page = Page();
        page.SetMainWindow(&m_host);
        m_host.link.configPage = page.Port();
        return page;
    }

    LinkHost m_host;
};

TEST_F(LinkPage, ServerConnectListensAndThePageFollowsTheLinkState) {
    const uint16_t port = FreeLoopbackPort();
    // Port 0 would make the later comparison with BoundPort() meaningless, so the test ends here.
    ASSERT_NE(port, 0);
    P& page = LinkedPage();
    Type(P::IDC_LOCAL_IP, "127.0.0.1");
    Type(P::IDC_LISTEN_PORT, std::to_string(port));
    Page().ItemAs<QComboBox>(P::IDC_LISTEN_PROTOCOL)->setCurrentIndex(1); // TCP
    Click(P::IDC_SERVER_CONNECT);
    // The click only requests the start and the link comes up by itself, so the running flag is
    // awaited before anything that depends on it is read.
    ASSERT_TRUE(WaitUntil([] { return g_PassiveLinkRunning.load(); }));
    EXPECT_EQ(m_host.link.BoundPort(), port);
    EXPECT_EQ(g_Settings.ServerIP, "127.0.0.1");
    EXPECT_EQ(g_Settings.ServerProtocol, 1);
    // The file must already hold the typed values while the link runs. The key spelling S_Protocal
    // is part of the file format and is matched as it stands.
    const std::string ini = configtest::ReadFile(m_folder.File("SystemPara.ini"));
    EXPECT_NE(ini.find("S_Port=" + std::to_string(port)), std::string::npos) << ini;
    EXPECT_NE(ini.find("S_Protocal=1"), std::string::npos) << ini;
    // Running: the settings are locked, only Disconnect is enabled.
    ASSERT_TRUE(WaitUntil([&] { return !page.IsItemEnabled(P::IDC_SERVER_CONNECT); }));
    for (int id : {P::IDC_LISTEN_PORT, P::IDC_LOCAL_IP, P::IDC_LISTEN_PROTOCOL})
        EXPECT_FALSE(page.IsItemEnabled(id)) << id;
    EXPECT_TRUE(page.IsItemEnabled(P::IDC_SERVER_DISCONNECT));

    // A second Connect while it runs starts nothing.
    page.OnServerConnect();
    // The handler was called directly because the button is disabled by now. The count staying at
    // 1 shows that the handler refuses by itself, without relying on the locked button.
    EXPECT_EQ(m_host.starts, 1);

    Click(P::IDC_SERVER_DISCONNECT);
    // The button is enabled again by the link state that reaches the page, so waiting for it puts
    // the flag checks after the stop.
    ASSERT_TRUE(WaitUntil([&] { return page.IsItemEnabled(P::IDC_SERVER_CONNECT); }));
    EXPECT_TRUE(g_LinkStopped.load());
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    EXPECT_FALSE(page.IsItemEnabled(P::IDC_SERVER_DISCONNECT));
    EXPECT_TRUE(page.IsItemEnabled(P::IDC_LISTEN_PORT));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LinkPage, ServerConnectOnAPortInUseLeavesThePageAsItWas) {
    // Holding the listener for the whole test keeps the port taken, so the link's own listen on
    // the same number must fail.
    plat::TcpListener holder;
    ASSERT_EQ(holder.Listen("127.0.0.1", 0), plat::NetStatus::Ok);
    P& page = LinkedPage();
    Type(P::IDC_LOCAL_IP, "127.0.0.1");
    Type(P::IDC_LISTEN_PORT, std::to_string(holder.LocalPort()));
    Page().ItemAs<QComboBox>(P::IDC_LISTEN_PROTOCOL)->setCurrentIndex(1);
    Click(P::IDC_SERVER_CONNECT);
    ASSERT_TRUE(WaitUntil([&] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Port occupied!"});
    // First the link's threads end, then the messages they sent are delivered. Pumping before the
    // join could miss a late state message, and the checks below would read a page that is not
    // final.
    m_host.link.JoinAll();
    plat::PumpSentMessages();
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    EXPECT_TRUE(page.IsItemEnabled(P::IDC_SERVER_CONNECT));
    EXPECT_TRUE(page.IsItemEnabled(P::IDC_LISTEN_PORT));
}

TEST_F(LinkPage, UploadConnectStartsTheActiveLinkAndLocksItsSet) {
    // All settings are written before the page exists, because its lists take their selection from
    // them when it is built.
    g_Settings.LinkMode = 1;
    g_Settings.ServerProtocol = 1; // must not take the upload list's selection away
    g_Settings.ClientProtocol = 1;
    g_Settings.UploadInterval = "15 Minute";
    P& page = LinkedPage();
    EXPECT_EQ(Text(P::IDC_UPLOAD_PROTOCOL), "TCP");
    EXPECT_EQ(Text(P::IDC_UPLOAD_INTERVAL), "15 Minute");
    // What the main window runs at an Auto Run start.
    page.OnUploadConnect();
    EXPECT_TRUE(Boxes().empty());
    // The running flag comes up although the host offers no targets, so an active link counts as
    // running without a device.
    ASSERT_TRUE(WaitUntil([] { return g_ActiveLinkRunning.load(); }));
    EXPECT_FALSE(page.IsItemEnabled(P::IDC_UPLOAD_CONNECT));
    EXPECT_FALSE(page.IsItemEnabled(P::IDC_UPLOAD_INTERVAL));
    EXPECT_TRUE(page.IsItemEnabled(P::IDC_UPLOAD_DISCONNECT));
    const std::string ini = configtest::ReadFile(m_folder.File("SystemPara.ini"));
    EXPECT_NE(ini.find("C_UploadInterval=15 Minute"), std::string::npos) << ini;
    Click(P::IDC_UPLOAD_DISCONNECT);
    ASSERT_TRUE(WaitUntil([&] { return page.IsItemEnabled(P::IDC_UPLOAD_CONNECT); }));
    EXPECT_FALSE(g_ActiveLinkRunning.load());
}

// One start attempt with something missing. With linkMode 0 the address and port are typed and the
// interval plays no part in the expected message; with linkMode 1 the address and port are not
// used at all.
struct StartCheckCase {
    const char* label;
    int linkMode;
    const char* address;
    const char* port;
    int protocolIndex; // -1: none chosen
    const char* interval;
    const char* message;
};

class StartChecks : public ConfigPageTest, public ::testing::WithParamInterface<StartCheckCase> {};

TEST_P(StartChecks, MissingFieldsStartNothing) {
    const StartCheckCase& c = GetParam();
    g_Settings.LinkMode = c.linkMode;
    g_Settings.UploadInterval = c.interval;
    P& page = Page();
    if (c.linkMode == 0) {
        Type(P::IDC_LOCAL_IP, c.address);
        Type(P::IDC_LISTEN_PORT, c.port);
        // Index -1 clears a QComboBox selection, which is how a case leaves the protocol unchosen.
        page.ItemAs<QComboBox>(P::IDC_LISTEN_PROTOCOL)->setCurrentIndex(c.protocolIndex);
        Click(P::IDC_SERVER_CONNECT);
    } else {
        page.ItemAs<QComboBox>(P::IDC_UPLOAD_PROTOCOL)->setCurrentIndex(c.protocolIndex);
        Click(P::IDC_UPLOAD_CONNECT);
    }
    // Comparing the whole list also proves that the page stops at the first failing check, as a
    // second box would make it longer.
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
    EXPECT_EQ(m_main.starts, 0);
}

// Each row satisfies the checks before the one it aims at. UnknownInterval, for example, picks
// protocol 0 to get past the protocol check, and "7 Minutes" matches no list entry, so the
// interval message appears.
INSTANTIATE_TEST_SUITE_P(
    Fields, StartChecks,
    ::testing::Values(
        StartCheckCase{"NoAddress", 0, "", "6001", 0, "00", "Please fill IP/ PORT."},
        StartCheckCase{"NoPort", 0, "127.0.0.1", "", 0, "00", "Please fill IP/ PORT."},
        StartCheckCase{"NoListenProtocol", 0, "127.0.0.1", "6001", -1, "00", "Please Select Protocal."},
        StartCheckCase{"NoUploadProtocol", 1, "", "", -1, "00", "Please Select Protocal."},
        StartCheckCase{"UnknownInterval", 1, "", "", 0, "7 Minutes", "Please Select Upload Interval."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ConfigPageTest, DisconnectBeforeAnyConnectDoesNothing) {
    Page();
    Click(P::IDC_SERVER_DISCONNECT);
    Click(P::IDC_UPLOAD_DISCONNECT);
    EXPECT_EQ(m_main.stops, 0);
    // Clearing the flag alone, with no link started, turns the same click into one stop request:
    // the page decides by g_LinkStopped.
    g_LinkStopped = false;
    Click(P::IDC_SERVER_DISCONNECT);
    EXPECT_EQ(m_main.stops, 1);
}

TEST_F(ConfigPageTest, ConfigModeShowsTheSetOfTheLinkMode) {
    P& page = Page();
    // A Qt child widget is not visible until its window is shown, so the page is shown before
    // visibility is asked.
    page.show();
    EXPECT_TRUE(page.IsItemVisible(P::IDC_SERVER_CONNECT));
    EXPECT_FALSE(page.IsItemVisible(P::IDC_UPLOAD_CONNECT));
    EXPECT_FALSE(page.IsItemEnabled(P::IDC_DEVICE_IP));
    g_Settings.LinkMode = 1;
    // The message carries no mode; the page takes it from g_Settings.LinkMode, which must
    // therefore be changed first.
    page.SendMessage(WM_CONFIG_MODE, 0, 0);
    EXPECT_FALSE(page.IsItemVisible(P::IDC_SERVER_CONNECT));
    EXPECT_FALSE(page.IsItemVisible(P::IDC_LOCAL_IP));
    EXPECT_TRUE(page.IsItemVisible(P::IDC_UPLOAD_CONNECT));
    EXPECT_TRUE(page.IsItemVisible(P::IDC_UPLOAD_INTERVAL));
    EXPECT_TRUE(page.IsItemEnabled(P::IDC_DEVICE_IP));
    EXPECT_TRUE(page.IsItemEnabled(P::IDC_DEVICE_PORT));
    // A link state only touches the set of the current mode.
    page.SendMessage(WM_LINK_STATE, 0, 0);
    EXPECT_FALSE(page.IsItemEnabled(P::IDC_UPLOAD_CONNECT));
    EXPECT_TRUE(page.IsItemEnabled(P::IDC_SERVER_CONNECT));
}

TEST_F(ConfigPageTest, SettingsFillTheLinkControls) {
    g_Settings.ServerPort = "7001";
    g_Settings.ServerProtocol = 1;
    g_Settings.UploadInterval = "01 Hour";
    g_Settings.ClientProtocol = 0; // not offered by the upload list
    P& page = Page();
    EXPECT_EQ(Text(P::IDC_LISTEN_PORT), "7001");
    EXPECT_EQ(Text(P::IDC_LISTEN_PROTOCOL), "TCP");
    EXPECT_EQ(Text(P::IDC_UPLOAD_INTERVAL), "01 Hour");
    // A stored protocol missing from the list leaves the selection blank instead of falling back
    // to the first entry.
    EXPECT_EQ(Text(P::IDC_UPLOAD_PROTOCOL), "");
    EXPECT_EQ(page.ItemAs<QComboBox>(P::IDC_UPLOAD_INTERVAL)->count(), 13);
}

TEST_F(ConfigPageTest, LocalAddressesComeFromTheInterfacesAndRefreshOnOpening) {
    P& page = Page();
    auto* combo = page.ItemAs<QComboBox>(P::IDC_LOCAL_IP);
    std::vector<std::string> expected = plat::LocalIPv4Addresses();
    std::sort(expected.begin(), expected.end());
    auto shown = [&] {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
        return items;
    };
    EXPECT_EQ(shown(), expected);
    // Emptying the list first proves that opening the popup refills it, and that the entries are
    // not just left over from construction.
    combo->clear();
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(Text(P::IDC_LOCAL_IP), expected.empty() ? "" : expected.front());
}

} // namespace
