// The main window and the device link: Connect on a free and on a taken port, frames of a
// simulated logger reaching the live view, and the ways out with the link running.
#include "MainWindowTestSupport.h"

#include "tools/loggersim/NetSimulator.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

using namespace mainwindowtest;
using P = CCDirectModeConfigDlg;

TEST_F(MainWindowTest, ConnectOnAFreePortRunsTheLinkAndFramesReachTheLiveView) {
    M& dlg = Open();
    const uint16_t port = FreeTcpPort();
    AddToBook("600001", "000000", 0);
    AddToBook("600002", "000000", 0);
    dlg.ConfigPage().SendMessage(WM_CONFIG_RELOAD, 0, 0);
    ConnectPassive(port);
    ASSERT_TRUE(WaitUntil([] { return g_PassiveLinkRunning.load(); }));
    EXPECT_FALSE(g_LinkStopped.load());
    EXPECT_EQ(dlg.Link().BoundPort(), port);
    EXPECT_TRUE(dlg.IsItemVisible(M::IDC_LINK_LAMP));
    EXPECT_FALSE(dlg.IsItemVisible(M::IDC_LINK_PICTURE));
    EXPECT_FALSE(dlg.ConfigPage().IsItemEnabled(P::IDC_SERVER_CONNECT));
    EXPECT_TRUE(dlg.ConfigPage().IsItemEnabled(P::IDC_SERVER_DISCONNECT));

    std::vector<loggersim::NetLogger> loggers;
    for (const char* id : {"600001", "600002", "699999"}) { // the last is not in the book
        auto logger = MakeLogger(id);
        logger.passive = loggersim::NetProtocol::Tcp;
        logger.targetPort = port;
        loggers.push_back(logger);
    }
    loggersim::NetSimulator sim(loggers);
    ASSERT_TRUE(sim.Start());
    for (const char* id : {"600001", "600002", "699999"})
        sim.UploadNow(id);
    ASSERT_TRUE(WaitUntil([this] { return records.size() >= 2; }));
    ASSERT_TRUE(
        sim.WaitFor("699999", [](const loggersim::NetLoggerStats& st) { return st.acksReceived >= 1; }));
    std::vector<std::string> ids = RecordIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"600001", "600002"}));
    // With the link running the live view opens.
    dlg.Fire(M::IDC_LIVE_BUTTON);
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), 1);
    EXPECT_TRUE(Texts().empty());

    // Disconnect: the lamp goes out, the frames stop reaching the view.
    dlg.ConfigPage().Fire(P::IDC_SERVER_DISCONNECT);
    EXPECT_TRUE(g_LinkStopped.load());
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    EXPECT_EQ(dlg.Link().Threads(), 0u);
    EXPECT_FALSE(dlg.IsItemVisible(M::IDC_LINK_LAMP));
    EXPECT_TRUE(dlg.IsItemVisible(M::IDC_LINK_PICTURE));
    EXPECT_TRUE(dlg.ConfigPage().IsItemEnabled(P::IDC_SERVER_CONNECT));
}

TEST_F(MainWindowTest, ConnectOnATakenPortShowsPortOccupied) {
    plat::TcpListener holder;
    ASSERT_EQ(holder.Listen("127.0.0.1", 0), plat::NetStatus::Ok);
    M& dlg = Open();
    ConnectPassive(holder.LocalPort());
    ASSERT_TRUE(WaitUntil([&] { return dlg.Link().Threads() == 0 && !Texts().empty(); }));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Port occupied!"});
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    EXPECT_TRUE(g_LinkStopped.load());
    EXPECT_FALSE(dlg.IsItemVisible(M::IDC_LINK_LAMP));
    EXPECT_TRUE(dlg.IsItemVisible(M::IDC_LINK_PICTURE));
    dlg.Fire(M::IDC_LIVE_BUTTON);
    EXPECT_EQ(Texts().back(), "Please login to access the operation.");
    EXPECT_EQ(dlg.PageSheet().GetCurSel(), 0);
}

enum class Way { ExitButton, Enter, Escape };

class ExitWithLink : public MainWindowTest, public ::testing::WithParamInterface<Way> {};

// The window runs modally as in the program; a logger is connected when the user leaves.
TEST_P(ExitWithLink, LinkIsStoppedAndEveryThreadJoined) {
    M& dlg = Make();
    const uint16_t port = FreeTcpPort();
    AddToBook("700001", "000000", 0);
    auto logger = MakeLogger("700001");
    logger.passive = loggersim::NetProtocol::Tcp;
    logger.targetPort = port;
    loggersim::NetSimulator sim({logger});
    bool ran = false;
    m_prompts->modalScripts.push_back([&](plat::Dialog&) {
        ConnectPassive(port);
        ASSERT_TRUE(WaitUntil([] { return g_PassiveLinkRunning.load(); }));
        ASSERT_TRUE(sim.Start());
        sim.UploadNow("700001");
        ASSERT_TRUE(WaitUntil([&] { return !records.empty(); }));
        // The listener's event loop, which holds the logger's connection.
        EXPECT_EQ(dlg.Link().Threads(), 1u);
        EXPECT_EQ(dlg.Link().OpenConnections(), 1u);
        // Alt+F4 and the window's close box do nothing.
        EXPECT_FALSE(dlg.close());
        EXPECT_TRUE(dlg.IsRunning());
        EXPECT_TRUE(g_PassiveLinkRunning.load());
        ran = true;
        switch (GetParam()) {
        case Way::ExitButton:
            QTest::mouseClick(dlg.Item(M::IDC_EXIT), Qt::LeftButton);
            break;
        case Way::Enter:
            QTest::keyClick(&dlg, Qt::Key_Return);
            break;
        case Way::Escape:
            QTest::keyClick(&dlg, Qt::Key_Escape);
            break;
        }
        EXPECT_FALSE(dlg.IsRunning());
    });
    m_prompts->modalScripts.push_back(LoginOk);
    EXPECT_EQ(dlg.DoModal(), plat::IDOK);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(g_LinkStopped.load());
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    EXPECT_EQ(dlg.Link().Threads(), 0u);
    EXPECT_EQ(dlg.Link().OpenConnections(), 0u);
    // The port is free again.
    plat::TcpListener again;
    EXPECT_EQ(again.Listen("127.0.0.1", port), plat::NetStatus::Ok);
    m_dlg.reset();
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitWithLink, ::testing::Values(Way::ExitButton, Way::Enter, Way::Escape));

TEST_F(MainWindowTest, ClosingTheWindowWhileTheListenerBindsLeavesNoThread) {
    M& dlg = Open();
    ConnectPassive(FreeTcpPort());
    // The bind has not been reported yet: the link counts as stopped, but its listener runs.
    dlg.Fire(M::IDC_EXIT);
    EXPECT_EQ(dlg.Link().Threads(), 0u);
    EXPECT_FALSE(g_PassiveLinkRunning.load());
    m_dlg.reset();
    EXPECT_TRUE(Texts().empty());
}

TEST_F(MainWindowTest, DestroyingTheWindowWithTheActiveLinkPollingJoinsThePolls) {
    auto logger = MakeLogger("800001");
    logger.listen = true;
    logger.fault = loggersim::NetFault::NoAnswer; // the poll waits for its reply
    loggersim::NetSimulator sim({logger});
    ASSERT_TRUE(sim.Start());
    SystemSettings s;
    s.LinkMode = 1;
    s.UploadInterval = "other";
    Store(s);
    M& dlg = Open();
    AddToBook("800001", "000000", sim.ListenPort("800001"));
    dlg.SendMessage(WM_LINK_START);
    dlg.OnTimer(M::kPollTimer);
    ASSERT_TRUE(sim.WaitFor("800001",
                            [](const loggersim::NetLoggerStats& st) { return st.connectionsAccepted >= 1; }));
    EXPECT_GE(dlg.Link().Threads(), 1u);
    m_dlg.reset();
    EXPECT_TRUE(g_LinkStopped.load());
    EXPECT_FALSE(g_ActiveLinkRunning.load());
}

} // namespace
