// The data service's settings (ServerPara.ini, the password sealed) and the log-in through the
// main window's side of the service: what the service answers decides what the user is told,
// and an accepted log-in brings the service's loggers and their types.
#include "CentreTestServer.h"

#include "client/dataservice/CCentreService.h"
#include "client/dataservice/CLiveSortDataDlg.h"
#include "client/dataservice/DataServiceGlobals.h"
#include "client/dataservice/ServerSettings.h"
#include "client/records/ClientMessages.h"
#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/ClientFixture.h"
#include "support/Wait.h"

#include <QLineEdit>

#include <fstream>
#include <sstream>

namespace {

using centretest::CentreTestServer;
using centretest::Reply;

// Binary mode keeps each "\r\n" as it stands on disk, which the searches below spell out. A file
// that cannot be opened yields an empty text, so the tests first assert that the write succeeded.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The port is a text, so a test can pass one that is no number or out of range. hostIsName keeps
// its default.
ServerSettings Settings(const std::string& port, const std::string& password = "s3cret") {
    ServerSettings s;
    s.host = "127.0.0.1";
    s.port = port;
    s.userName = "operator";
    s.password = password;
    return s;
}

// The settings are shared by the whole process and outlive a test, so they are blanked before the
// base fixture is taken down.
class CentreSettingsFile : public ClientFixture {
protected:
    void TearDown() override {
        SetCentreSettings(ServerSettings());
        ClientFixture::TearDown();
    }
};

TEST_F(CentreSettingsFile, ThePasswordIsSealedAndReadBack) {
    // The space and the comma check that sealing and reading back change nothing; a comma also
    // parts the user name from the password in a log-in request.
    SetCentreSettings(Settings("7001", "pa ss,word"));
    ASSERT_TRUE(WriteCentreSettings(m_folder));
    const std::string file = ReadText(m_program->File("ServerPara.ini"));
    // One search pins the order of the keys and their line ends. It stops at the "sealed1:" mark,
    // and what follows is checked by reading it back.
    EXPECT_NE(file.find("[Server_Para]\r\nHost=127.0.0.1\r\nPort=7001\r\nUser=operator\r\nPW=sealed1:"),
              std::string::npos)
        << file;
    EXPECT_EQ(file.find("pa ss,word"), std::string::npos) << "never in the clear";

    // Blanked first, or the checks below would pass on the values still in memory without the file
    // having been read.
    SetCentreSettings(ServerSettings());
    ReadCentreSettings(m_folder);
    const ServerSettings read = GetCentreSettings();
    EXPECT_EQ(read.host, "127.0.0.1");
    EXPECT_EQ(read.port, "7001");
    EXPECT_EQ(read.userName, "operator");
    EXPECT_EQ(read.password, "pa ss,word");
    // A dotted address needs no look-up, so the flag is 0; the host name in the next test sets it
    // to 1.
    EXPECT_EQ(read.hostIsName, 0);
}

TEST_F(CentreSettingsFile, OlderPlainAndForeignPasswords) {
    // A plain value typed into the file is taken, and sealed when the settings are next written.
    ASSERT_TRUE(
        plat::WriteFileAtomic(m_program->File("ServerPara.ini"),
                              "[Server_Para]\r\nHost=centre.example\r\nPort=7001\r\nUser=u\r\nPW=plain\r\n"));
    ReadCentreSettings(m_folder);
    EXPECT_EQ(GetCentreSettings().password, "plain");
    EXPECT_EQ(GetCentreSettings().hostIsName, 1) << "a host name is looked up";
    // Writing without any change is enough to replace the plain value.
    ASSERT_TRUE(WriteCentreSettings(m_folder));
    EXPECT_EQ(ReadText(m_program->File("ServerPara.ini")).find("PW=plain"), std::string::npos);

    // One sealed with another user's key stays as it stands and is never offered for a log-in.
    ASSERT_TRUE(
        plat::WriteFileAtomic(m_program->File("ServerPara.ini"),
                              "[Server_Para]\r\nHost=h\r\nPort=7001\r\nUser=u\r\nPW=sealed1:AAAA\r\n"));
    ReadCentreSettings(m_folder);
    // The text that cannot be opened stays in memory with its mark, which lets the next write put
    // it back. MissingCentreSetting still counts it as an empty password, although the string
    // holds 12 characters.
    EXPECT_EQ(GetCentreSettings().password, "sealed1:AAAA");
    EXPECT_EQ(MissingCentreSetting(GetCentreSettings()), "Password is empty.");
    ASSERT_TRUE(WriteCentreSettings(m_folder));
    // The same text is found again, so a value already marked as sealed is not sealed a second
    // time.
    EXPECT_NE(ReadText(m_program->File("ServerPara.ini")).find("PW=sealed1:AAAA"), std::string::npos);

    // No file: nothing to log in with.
    plat::DeleteFile(m_program->File("ServerPara.ini"));
    // Reading without a file also clears what the last read left: the host was "h" a moment ago
    // and is now reported as empty. The host is named ahead of the password, which is missing as
    // well.
    ReadCentreSettings(m_folder);
    EXPECT_EQ(MissingCentreSetting(GetCentreSettings()), "Data service host is empty.");
}

TEST(CentreSettings, WhatALogInLacks) {
    // An empty result means that a log-in can go ahead. 65536 is one above the highest port, and
    // "70a1" shows that the whole text must be a number: a reader that stopped at the first letter
    // would take it for port 70.
    const std::pair<ServerSettings, const char*> cases[] = {
        {Settings("7001"), ""},
        {Settings(""), "Data service port must be 1 to 65535."},
        {Settings("0"), "Data service port must be 1 to 65535."},
        {Settings("65536"), "Data service port must be 1 to 65535."},
        {Settings("70a1"), "Data service port must be 1 to 65535."},
        {Settings("7001", ""), "Password is empty."},
    };
    for (const auto& [settings, missing] : cases)
        EXPECT_EQ(MissingCentreSetting(settings), missing) << settings.port << " / " << settings.password;
    ServerSettings noUser = Settings("7001");
    noUser.userName.clear();
    EXPECT_EQ(MissingCentreSetting(noUser), "User name is empty.");
}

// ---------------------------------------------------------------- the log-in

std::string DeviceList() {
    // The root and its records share one tag name, so a reader has to tell them apart by level or
    // attributes. Both loggers have the same type, which lets the test check that its definition
    // is asked for once.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<GSM_DATA>"
           "<GSM_DATA GSM_ID=\"100001\" GSM_NAME=\"Boiler\" GSM_TYPE=\"KelmarA\"/>"
           "<GSM_DATA GSM_ID=\"100002\" GSM_NAME=\"Tank\" GSM_TYPE=\"KelmarA\"/></GSM_DATA>";
}

// Four groups describe one type, each with a row found by DeviceName. The "Flow" under DeviceName
// is the text GetCentreAnalogName must return for channel A01.
std::string TypeDefinition() {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>"
           "<DeviceEnable><Type DeviceName=\"KelmarA\" A01=\"1\"/></DeviceEnable>"
           "<DeviceFormat><Type DeviceName=\"KelmarA\"/></DeviceFormat>"
           "<DeviceName><Type DeviceName=\"KelmarA\" A01=\"Flow\"/></DeviceName>"
           "<DeviceModify><Type DeviceName=\"KelmarA\" A01=\"1\"/></DeviceModify></HEALTHCHECK>";
}

class CentreLogIn : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // Cleared before the test as well as after: a type left by an earlier test would end the
        // wait for the definition at once.
        g_NetDeviceList.clear();
        g_DeviceTypes.clear();
        g_CentreBusy = false;
        g_CentreLoggedIn = false;
        m_service = std::make_unique<CCentreService>(m_main);
        // Both callbacks write into this fixture, so a test can check how often and in which order
        // the user was told.
        m_service->onLogIn = [this](bool ok, const std::string& message) { told.emplace_back(ok, message); };
        m_service->devicesChanged = [this] { ++changes; };
    }
    void TearDown() override {
        // The service goes first, since its callbacks use the fixture and its work fills the lists
        // that are cleared next.
        m_service.reset();
        SetCentreSettings(ServerSettings());
        g_NetDeviceList.clear();
        g_DeviceTypes.clear();
        g_CentreLoggedIn = false;
        ClientFixture::TearDown();
    }
    // A service that admits "operator" with "s3cret" and holds two loggers of one type.
    static Reply Answer(const std::string& request) {
        // rfind with position 0 matches just the start, so a log-in with any name and password
        // lands here; the full comparison then decides. "operator,wrong" gets T517T00003000, which
        // the user sees as a wrong user or password.
        if (request.rfind("T517T00$00:", 0) == 0)
            return Reply{{request == "T517T00$00:operator,s3cret$" ? "T517T00000001" : "T517T00003000"}};
        // A log-out carries the name and password again and differs from the log-in by 01 in place
        // of 00.
        if (request == "T517T00$01:operator,s3cret$")
            return Reply{{"T517T00000001"}};
        // Two pieces make up the reply: the code that says data follows, then the data.
        if (request == "T517T02$0$")
            return Reply{{"T517T00000001", DeviceList()}};
        if (request == "T517T03$1:KelmarA$")
            return Reply{{"T517T00000001", TypeDefinition()}};
        // Any other request gets an error code, so a misspelt one shows up as a failure.
        return Reply{{"T517T01000200"}};
    }
    // n counts everything told since the list was last cleared, not just what is new; a second
    // message in the same test is awaited with 2.
    bool WaitTold(std::size_t n) {
        return WaitUntil([&] { return told.size() >= n; });
    }

    plat::ScriptedPrompts m_prompts;
    plat::Window m_main;
    std::unique_ptr<CCentreService> m_service;
    std::vector<std::pair<bool, std::string>> told;
    int changes = 0;
};

TEST_F(CentreLogIn, AnAcceptedLogInBringsTheLoggersAndTheirTypes) {
    CentreTestServer server(Answer);
    SetCentreSettings(Settings(server.PortText()));
    m_service->LogIn();
    ASSERT_TRUE(WaitTold(1));
    EXPECT_EQ(told[0], (std::pair<bool, std::string>{true, "Log in success."}));
    EXPECT_TRUE(m_service->LoggedIn());
    // The success message does not show that the list and the type have arrived, as they come with
    // later requests. The test therefore waits for the type itself.
    ASSERT_TRUE(WaitUntil([] { return g_DeviceTypes.count("KelmarA") == 1; }));
    // Joined before the list is read, so that no work on it is still running.
    m_service->JoinDeviceList();
    ASSERT_EQ(g_NetDeviceList.size(), 2u);
    EXPECT_EQ(g_NetDeviceList[0].GSM_ID, "100001");
    EXPECT_EQ(g_NetDeviceList[1].GSM_NAME, "Tank");
    // The name is found in two steps: logger 100002 leads to its type in the device list, and the
    // type's definition holds the text for A01.
    EXPECT_EQ(GetCentreAnalogName("100002", "A01"), "Flow");
    EXPECT_GE(changes, 2) << "the list and the type definition each told";
    // The order matters: admission, then the list, then the types named in it. Two loggers of one
    // type cause a single type request.
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"T517T00$00:operator,s3cret$", "T517T02$0$", "T517T03$1:KelmarA$"}));
    EXPECT_TRUE(m_prompts.Texts().empty());

    // A refresh that goes well says nothing; it brings the list again (loggers may have joined),
    // the cached type not again. A log-out ends the admission.
    m_service->LogIn(true);
    // Three requests came from the first log-in; the refresh adds a log-in and a list, which makes
    // five. The count reaches five when the list is asked for, so the transfer must also have
    // ended before its reply can be relied on.
    ASSERT_TRUE(
        WaitUntil([&] { return server.Requests().size() == 5 && !m_service->Client().TransferBusy(); }));
    m_service->JoinDeviceList();
    EXPECT_EQ(server.Requests()[4], "T517T02$0$");
    EXPECT_EQ(told.size(), 1u);
    m_service->LogOut();
    ASSERT_TRUE(WaitTold(2));
    // The false stands for "not admitted any more", not for a log-out that failed.
    EXPECT_EQ(told[1], (std::pair<bool, std::string>{false, "Log out success."}));
    EXPECT_FALSE(m_service->LoggedIn());
    EXPECT_EQ(server.Requests().back(), "T517T00$01:operator,s3cret$");
}

TEST_F(CentreLogIn, ARefusedOrBrokenLogInSaysWhy) {
    // A reply without pieces: the connection is taken and closed with nothing sent.
    CentreTestServer silent([](const std::string&) { return Reply{{}}; });
    CentreTestServer answering(Answer);
    // Port 0 lets the system pick a free port. The listener goes away when the lambda returns,
    // which leaves a port number where nobody listens.
    const uint16_t closedPort = [] {
        plat::TcpListener probe;
        probe.Listen("127.0.0.1", 0);
        return probe.LocalPort();
    }();
    const struct {
        std::string port, password, told;
    } cases[] = {
        {answering.PortText(), "wrong", "User does not exist or password Error."},
        {silent.PortText(), "s3cret", "The data service closed the connection without a reply."},
        {std::to_string(closedPort), "s3cret", "Error: Connect Server Host!"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, or the wait below would end on the message of the case before.
        told.clear();
        g_CentreLoggedIn = true; // a refusal also ends an earlier admission
        SetCentreSettings(Settings(c.port, c.password));
        // The quiet form of the log-in is used on purpose: it keeps silent on success, while a
        // refusal must still be told.
        m_service->LogIn(true);
        ASSERT_TRUE(WaitTold(1)) << c.told;
        EXPECT_EQ(told[0], (std::pair<bool, std::string>{false, c.told}));
        EXPECT_FALSE(m_service->LoggedIn());
    }
    EXPECT_TRUE(g_NetDeviceList.empty());
    // After a refusal neither the list nor a type is asked for. The other two cases went to other
    // ports, so this service saw one request.
    EXPECT_EQ(answering.Requests(), std::vector<std::string>{"T517T00$00:operator,wrong$"});
}

TEST(CentreLogInReply, AcceptedOnlyWithoutAnErrorCode) {
    // An empty text means accepted. T517T00000000 is accepted here, although QueryReplyText reads
    // the same code as "No content output.", and data after the code does not matter. A text too
    // short or without a code comes back whole as the refusal, so it cannot pass for an admission.
    const std::pair<const char*, const char*> cases[] = {
        {"T517T00000001", ""},
        {"T517T00000000", ""},
        {"T517T00000001<x/>", ""},
        {"T517T00003000", "User does not exist or password Error."},
        {"T517T01000000", "Command Error."},
        {"T517T00002100", "Database Connection Error."},
        {"T517T000", "T517T000"},
        {"OK", "OK"},
        {"Error: Connect Fail!", "Error: Connect Fail!"},
    };
    for (const auto& [reply, refusal] : cases)
        EXPECT_EQ(CCentreService::LogInRefusal(reply), refusal) << reply;
}

// ---------------------------------------------------------------- the setup page's group

class SetupService : public CentreLogIn {
protected:
    // Replaces the callback set by the base fixture, so that a message also reaches the page.
    // Tests wait on told and then read Status().
    void SetUp() override {
        CentreLogIn::SetUp();
        m_service->onLogIn = [this](bool ok, const std::string& message) {
            told.emplace_back(ok, message);
            m_page.ShowServiceStatus(message);
        };
        // The page is given the main window and not the service; its buttons reach the service by
        // way of that window.
        m_page.SetMainWindow(&m_main);
        m_page.Create(nullptr);
    }
    // Fills the fields as a user would. The settings stay as they are until the log-in button is
    // fired.
    void Type(const std::string& host, const std::string& port, const std::string& user,
              const std::string& pw) {
        m_page.SetItemText(P::IDC_SERVICE_HOST, host);
        m_page.SetItemText(P::IDC_SERVICE_PORT, port);
        m_page.SetItemText(P::IDC_SERVICE_USER, user);
        m_page.SetItemText(P::IDC_SERVICE_PASSWORD, pw);
    }
    std::string Status() const { return m_page.GetItemText(P::IDC_SERVICE_RESULT); }
    using P = CLiveSortDataDlg;
    P m_page;
};

TEST_F(SetupService, LogInStoresTheSettingsAndShowsTheReply) {
    CentreTestServer server(Answer);
    Type("127.0.0.1", server.PortText(), "operator", "wrong");
    m_page.Fire(P::IDC_SERVICE_LOGIN);
    ASSERT_TRUE(WaitTold(1));
    EXPECT_EQ(Status(), "User does not exist or password Error.");
    // The same page tries again with the right password: a refusal must not block the next
    // attempt.
    Type("127.0.0.1", server.PortText(), "operator", "s3cret");
    m_page.Fire(P::IDC_SERVICE_LOGIN);
    ASSERT_TRUE(WaitTold(2));
    EXPECT_EQ(Status(), "Log in success.");
    // The loggers come after the success message, so they are awaited separately.
    ASSERT_TRUE(WaitUntil([] { return g_NetDeviceList.size() == 2; }));

    // What was applied is stored, and a page made later shows it with the password masked.
    ReadCentreSettings(m_folder);
    // These values come from the file, as the read has just replaced the ones in memory. The
    // password is readable again although it was stored sealed.
    EXPECT_EQ(GetCentreSettings().port, server.PortText());
    EXPECT_EQ(GetCentreSettings().password, "s3cret");
    P later;
    // This page has no main window set; creating it is enough to fill the fields from the
    // settings.
    later.Create(nullptr);
    EXPECT_EQ(later.GetItemText(P::IDC_SERVICE_PORT), server.PortText());
    EXPECT_EQ(later.ItemAs<QLineEdit>(P::IDC_SERVICE_PASSWORD)->echoMode(), QLineEdit::Password);

    m_page.Fire(P::IDC_SERVICE_LOGOUT);
    ASSERT_TRUE(WaitTold(3));
    EXPECT_EQ(Status(), "Log out success.");
}

TEST_F(SetupService, WhatCannotBeSentIsRefusedBeforeAnythingGoes) {
    CentreTestServer server(Answer);
    // Each row breaks one rule. In a request the comma ends the user name and "$" ends the whole
    // text, so "op,erator" would arrive as user "op" with a password that starts with "erator".
    // For the password the message names "$" alone.
    const struct {
        const char *host, *port, *user, *password, *status;
    } cases[] = {
        {"", "7001", "operator", "s3cret", "Data service host is empty."},
        {"127.0.0.1", "", "operator", "s3cret", "Data service port must be 1 to 65535."},
        {"127.0.0.1", "7001", "", "s3cret", "User name is empty."},
        {"127.0.0.1", "7001", "operator", "", "Password is empty."},
        {"127.0.0.1", "7001", "op,erator", "s3cret", "A user name may not hold \",\" or \"$\"."},
        {"127.0.0.1", "7001", "op$", "s3cret", "A user name may not hold \",\" or \"$\"."},
        {"127.0.0.1", "7001", "operator", "s3$cret", "A password may not hold \"$\"."},
    };
    for (const auto& c : cases) {
        Type(c.host, c.port, c.user, c.password);
        m_page.Fire(P::IDC_SERVICE_LOGIN);
        // Read without a wait, because the refusal is shown while the button press is being
        // handled.
        EXPECT_EQ(Status(), c.status) << c.user << " " << c.password;
    }
    // The check comes before the storing: refused input leaves no settings file behind.
    EXPECT_FALSE(plat::FileExists(m_program->File("ServerPara.ini")));
    EXPECT_TRUE(server.Requests().empty());
    // The page shows these refusals itself, without onLogIn being called.
    EXPECT_TRUE(told.empty());
}

} // namespace
