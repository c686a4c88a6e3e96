// The data service of a running Tollmere. Headless, with nothing faked between: loggers send
// frames, the centre logs and stores them, and Corvane's own data-service client asks for them
// back; every request kind's reply file holds what the loggers sent, bad requests get their
// refusals, and the account comes from "Tollmere --add-user". In the window: its state in the
// status line.
#include "centre/listen/LoggerTestClient.h"
#include "centre/service/AccountFile.h"
#include "centre/service/ServicePeer.h"
#include "centre/window/CTollmarkDlg.h"
#include "client/dataservice/CCentreClient.h"
#include "client/dataservice/CentreTexts.h"
#include "client/dataservice/DataServiceGlobals.h"
#include "client/records/ClientMessages.h"
#include "platform/net/StreamListener.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/Window.h"
#include "shared/protocol/CentreRequests.h"
#include "support/CentreReportWindow.h"
#include "support/ChildProcess.h"
#include "support/ProgramFolder.h"
#include "support/TempFolder.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

namespace proto = centreproto;
using centretest::Attributes;
using centretest::Elements;
using centretest::Exchange;

const std::string kProgram = std::string(CORVANE_BIN_DIR) + "/Tollmere";
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"};
constexpr const char* kPassword = "pass word";

// Logger `logger`'s frame `n`: uploaded at 12:00:00 + n seconds, its A01 reading n, A02 the logger.
std::string Frame(int logger, int n) {
    char tm[16];
    std::snprintf(tm, sizeof tm, "240315%02d%02d%02d", 12 + n / 3600, n / 60 % 60, n % 60);
    return "#STA:L" + std::to_string(logger) + ",123;TM:" + tm + ";A01:" + std::to_string(n) +
           ";A02:" + std::to_string(logger) + ";K01:01;O01:1000;#";
}

std::string UploadTime(int n) {
    char time[32];
    std::snprintf(time, sizeof time, "2024-03-15 %02d:%02d:%02d", 12 + n / 3600, n / 60 % 60, n % 60);
    return time;
}

TEST(HeadlessDataService, AnswersCorvanesClientWithWhatTheLoggersSent) {
    TempFolder run;
    ProgramFolder corvane; // where the client keeps its reply files
    const uint16_t port = centretest::FreeLoopbackPort();
    uint16_t dataPort = centretest::FreeLoopbackPort();
    while (dataPort == port)
        dataPort = centretest::FreeLoopbackPort();
    const std::string settings = run.File("Tollmere.ini");
    {
        std::ofstream ini(settings);
        ini << "[Centre]\r\nPort=" << port << "\r\nDataPort=" << dataPort
            << "\r\nLogFolder=" << run.File("DataLog") << "\r\n";
        std::ofstream devices(run.File("Devices.ini"));
        devices << "[L1]\r\nName=Boiler house\r\n";
    }
    // The account, as the operator makes it: the password on a line of standard input.
    {
        const std::string command =
            "'" + kProgram + "' --add-user operator --settings '" + settings + "' 2>&1";
        FILE* add = popen(command.c_str(), "w");
        ASSERT_NE(add, nullptr);
        std::fprintf(add, "%s\n", kPassword);
        ASSERT_EQ(pclose(add), 0);
    }

    ChildProcess centre(kProgram, {"--headless", "--settings", settings}, kNoDisplay);
    ASSERT_TRUE(centre.Started());
    ASSERT_NE(centre.WaitForLine("data service: listening on port " + std::to_string(dataPort)), "")
        << testing::PrintToString(centre.Lines());
    constexpr int kFrames = 30;
    for (int logger : {1, 2}) {
        centretest::TestClient client;
        ASSERT_TRUE(client.Connect(port));
        for (int n = 0; n < kFrames; ++n) {
            ASSERT_TRUE(client.Send(Frame(logger, n)));
            ASSERT_EQ(client.Read(4), "@888");
        }
    }

    CentreReportWindow window;
    CCentreClient client;
    client.SetReportWindow(window.Port());
    client.m_host = "127.0.0.1";
    client.m_port = std::to_string(dataPort);
    client.m_userName = "operator";
    client.m_password = kPassword;
    auto transfer = [&](int kind, const std::string& text) {
        window.reports.clear();
        EXPECT_TRUE(client.StartTransfer(kind, text));
        EXPECT_TRUE(window.WaitEnded());
        return window.reports;
    };
    client.LogIn();
    ASSERT_TRUE(window.WaitEnded());
    ASSERT_EQ(window.reports.size(), 1u);
    EXPECT_EQ(window.reports[0].text, proto::kHeaderBody);
    EXPECT_NE(centre.WaitForLine("127.0.0.1 logged in as \"operator\""), "");

    // The store fills from the log on a thread of its own: the count tells when it holds all.
    const std::string zeros(90, '0');
    const std::string range = ",20240315000000,20240315235959";
    ASSERT_TRUE(WaitUntil([&] {
        g_CentreRecordCount = -1;
        transfer(CCentreClient::CountKind, "T517T21$02011:L2," + zeros + range + "$");
        return g_CentreRecordCount.load() == kFrames;
    }));

    // Device list and the default type.
    ASSERT_EQ(transfer(CCentreClient::DeviceListKind, std::string(proto::kDeviceListRequest)).size(), 1u);
    EXPECT_EQ(
        Elements(corvane.File("TarvexX_DeviceID_Info.xml")),
        (std::vector<Attributes>{{{"GSM_ID", "L1"}, {"GSM_NAME", "Boiler house"}, {"GSM_TYPE", "Kelmar"}},
                                 {{"GSM_ID", "L2"}, {"GSM_NAME", "L2"}, {"GSM_TYPE", "Kelmar"}}}));
    ASSERT_EQ(transfer(CCentreClient::TypeDefinitionKind, "T517T03$1:Kelmar$").size(), 1u);
    CXmlDocument type;
    ASSERT_TRUE(type.LoadFile(corvane.File("Kelmar_Type.xml")));
    EXPECT_TRUE(type.FindElement("HEALTHCHECK"));

    // Records of L1 from its 10th second, HEADER, GSM_ID, UPLOADTIME, A01, A02, K02 and O01.
    std::string mask(90, '0');
    for (std::size_t at : {0u, 2u, 4u, 7u, 8u, 54u, 82u})
        mask[at] = '1';
    ASSERT_EQ(
        transfer(CCentreClient::RecordsKind, "T517T01$02001:L1," + mask + ",20240315120010,20240315235959$")
            .at(0)
            .msg,
        WM_CENTRE_FILE_READY);
    std::vector<Attributes> expected;
    for (int n = 10; n < kFrames; ++n)
        expected.push_back({{"HEADER", "STA"},
                            {"GSM_ID", "L1"},
                            {"UPLOADTIME", UploadTime(n)},
                            {"A01", std::to_string(n)},
                            {"A02", "1"},
                            {"K02", "1"},
                            {"O01", "1"}});
    EXPECT_EQ(Elements(corvane.File("dataqs.xml")), expected);

    // The history view's values of both loggers' first two seconds.
    transfer(CCentreClient::HistoryValuesKind,
             "T517T21$" + proto::HistoryValuesText(0, "L2|L1", mask, "20240315120000", "20240315120001") +
                 "$");
    expected.clear();
    for (int logger : {2, 1})
        for (int n = 0; n < 2; ++n)
            expected.push_back({{"HEADER", "STA"},
                                {"GSM_ID", "L" + std::to_string(logger)},
                                {"UPLOADTIME", UploadTime(n)},
                                {"A01", std::to_string(n)},
                                {"A02", std::to_string(logger)},
                                {"K02", "1"},
                                {"O01", "1"}});
    EXPECT_EQ(Elements(corvane.File("dataqs.xml")), expected);

    // The latest values: each logger's last frame.
    transfer(CCentreClient::LatestKind, "T517T21$" + proto::LatestValuesText(0, "") + "$");
    const std::string last = std::to_string(kFrames - 1);
    EXPECT_EQ(Elements(corvane.File("dataqs.xml")),
              (std::vector<Attributes>{
                  {{"GSM_ID", "L1"}, {"UPLOADTIME", UploadTime(kFrames - 1)}, {"A01", last}, {"A02", "1"}},
                  {{"GSM_ID", "L2"}, {"UPLOADTIME", UploadTime(kFrames - 1)}, {"A01", last}, {"A02", "2"}}}));

    // Bad requests get their refusal and nothing else.
    EXPECT_EQ(Exchange(dataPort, "T517T21$02021:$", "127.0.0.2"), proto::kReplyNotLoggedIn);
    EXPECT_EQ(Exchange(dataPort, "T517T77$0$"), proto::kReplyCommandError);
    EXPECT_EQ(Exchange(dataPort, "T517T21$02021:" + std::string(1 << 20, '1')), proto::kReplyValueError);
    EXPECT_EQ(Exchange(dataPort, "T517T01$02001:L1," + mask + ",20240315235959,20240315000000$"),
              proto::kReplyValueError);
    client.m_password = "wrong";
    window.reports.clear();
    client.LogIn();
    ASSERT_TRUE(window.WaitEnded());
    ASSERT_EQ(window.reports.size(), 1u);
    EXPECT_EQ(QueryReplyText(window.reports[0].text), "User does not exist or password Error.");

    centre.Signal(SIGTERM);
    EXPECT_EQ(centre.Wait(60000), 0);
    EXPECT_NE(centre.WaitForLine("data service: stopped"), "");
}

} // namespace

namespace {

TEST(HeadlessDataService, TheHelpNamesTheAccountCommandAndABadNameChangesNothing) {
    ChildProcess help(kProgram, {"--help"}, kNoDisplay);
    ASSERT_TRUE(help.Started());
    EXPECT_EQ(help.Wait(60000), 0);
    EXPECT_NE(help.WaitForLine("  --add-user NAME"), "");
    TempFolder run;
    ChildProcess bad(kProgram, {"--add-user", "two words", "--settings", run.File("Tollmere.ini")},
                     kNoDisplay);
    EXPECT_EQ(bad.Wait(60000), 1);
    EXPECT_NE(bad.WaitForLine("cannot be an account name"), "");
    EXPECT_FALSE(plat::FileExists(run.File("Accounts.txt")));
}

} // namespace

namespace {

// The window takes the data port from its settings file and shows the service in the line under
// the lists: its port, then how many are logged in; a port it cannot have is told there.
TEST(WindowDataService, TheStatusLineShowsTheDataService) {
    ProgramFolder folder;
    const uint16_t dataPort = centretest::FreeLoopbackPort();
    {
        std::ofstream ini(folder.File("Tollmere.ini"));
        ini << "[Centre]\r\nDataPort=" << dataPort << "\r\n[Store]\r\nDatabase=none\r\n";
    }
    std::string error;
    ASSERT_TRUE(centre::AccountFile(folder.File("Accounts.txt"))
                    .SetPassword("operator", kPassword, error, centre::AccountFile::kFewestIterations));
    plat::ScriptedPrompts prompts;
    auto run = [&](const std::function<void(centre::CTollmarkDlg&)>& script) {
        centre::CTollmarkDlg dialog;
        dialog.SetBindAddressForTest("127.0.0.1");
        prompts.modalScripts.push_back(
            [&](plat::Dialog& d) { script(static_cast<centre::CTollmarkDlg&>(d)); });
        dialog.DoModal();
    };
    auto status = [](centre::CTollmarkDlg& d) {
        d.OnTimer(centre::IDT_CLOCK);
        return d.GetItemText(centre::IDC_STATUS);
    };
    run([&](centre::CTollmarkDlg& d) {
        const std::string shown = "Data service on port " + std::to_string(dataPort);
        EXPECT_EQ(status(d), shown);
        EXPECT_EQ(Exchange(dataPort, std::string("T517T00$00:operator,") + kPassword + "$"),
                  proto::kHeaderBody);
        EXPECT_EQ(status(d), shown + ", logged in: 1");
        EXPECT_EQ(Exchange(dataPort, "T517T02$0$"), proto::kReplyConnectionError) << "no store to ask";
        d.close();
    });
    // Taken by another program.
    plat::StreamListener other;
    ASSERT_EQ(other.Listen("127.0.0.1", dataPort), plat::NetStatus::Ok);
    run([&](centre::CTollmarkDlg& d) {
        EXPECT_EQ(status(d),
                  "Data service not started: TCP port " + std::to_string(dataPort) + " is occupied");
        d.close();
    });
}

} // namespace
