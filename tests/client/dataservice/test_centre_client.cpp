// The data-service client against a small service on loopback that answers in pieces: reply
// headers read across reads, bodies stored whole or not at all, the count and version replies,
// error texts, receive time-outs, one transfer and one exchange at a time.
#include "CentreTestServer.h"

#include "client/dataservice/CCentreClient.h"
#include "client/dataservice/DataServiceGlobals.h"
#include "client/records/ClientMessages.h"
#include "platform/system/System.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Window.h"
#include "support/CentreReportWindow.h"
#include "support/ProgramFolder.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

using centretest::CentreTestServer;
using centretest::Reply;

// Fixture for the tests in this file. SetUp makes a new client whose reports go to m_window and
// whose result files the tests look for in m_folder. A test starts a CentreTestServer, points the
// client at it with Use, starts a request, and calls WaitEnded before it looks at reports, files
// or counters.
class CentreClient : public ::testing::Test {
protected:
    void SetUp() override {
        // These two are globals and outlive a test, so they are put back here. -1 stands for a
        // count that is not known, which is different from a count of 0.
        g_CentreBusy = false;
        g_CentreRecordCount = -1;
        m_client = std::make_unique<CCentreClient>();
        m_client->SetReportWindow(m_window.Port());
        m_client->m_host = "127.0.0.1";
    }
    // The client goes first, while the window it reports to and the folder still exist. A server
    // declared in a test body is already gone by this point.
    void TearDown() override { m_client.reset(); }
    void Use(const CentreTestServer& server) { m_client->m_port = server.PortText(); }
    // Waits until the request started last has ended.
    bool WaitEnded() { return m_window.WaitEnded(); }
    // The result of ReadFile is not checked, so a file that can't be read normally looks the same
    // as an empty one.
    std::string File(const std::string& name) const {
        std::string bytes;
        plat::ReadFile(m_folder.File(name), bytes);
        return bytes;
    }
    // Returned by reference so that a test running several requests on one client can clear the
    // list between them.
    std::vector<CentreReportWindow::Report>& Reports() { return m_window.reports; }

    ProgramFolder m_folder;
    CentreReportWindow m_window;
    std::unique_ptr<CCentreClient> m_client;
};

struct BodyCase {
    const char* label;
    std::vector<std::string> pieces;
    const char* stored;
};

class ReplyBodies : public CentreClient, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(ReplyBodies, AreStoredWithoutTheHeaderAndAnnounced) {
    CentreTestServer server(GetParam().pieces);
    Use(server);
    m_client->QueryRecords("02001:000123,mask,20240101000000,20240102000000");
    ASSERT_TRUE(WaitEnded());
    ASSERT_EQ(server.Requests().size(), 1u);
    // QueryRecords puts "T517T01$" before the caller's text and "$" after it. The two "$" are also
    // what the test server counts to know that the request is complete.
    EXPECT_EQ(server.Requests()[0], "T517T01$02001:000123,mask,20240101000000,20240102000000$");
    EXPECT_EQ(File("dataqs.xml"), GetParam().stored);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].msg, WM_CENTRE_FILE_READY);
    EXPECT_EQ(Reports()[0].kind, CCentreClient::RecordsKind);
    EXPECT_EQ(Reports()[0].text, m_folder.File("dataqs.xml"));
}

// The header is 13 characters long and may be cut anywhere. In header_split, "T517T000" gives 8
// and "00001" the other 5, so the body starts at "<GSM_DATA" in the same piece. A header ending in
// 2 means wait: it is dropped, along with the " busy" after it, and the client goes on to the
// header ending in 1, whether that comes in a later piece or directly behind.
INSTANTIATE_TEST_SUITE_P(
    Pieces, ReplyBodies,
    ::testing::Values(BodyCase{"header_alone", {"T517T00000001", "<GSM_DATA/>"}, "<GSM_DATA/>"},
                      BodyCase{
                          "header_with_body", {"T517T00000001<GSM_DATA/>", "<more/>"}, "<GSM_DATA/><more/>"},
                      BodyCase{"header_split", {"T517T000", "00001<GSM_DATA", "/>"}, "<GSM_DATA/>"},
                      BodyCase{"wait_header_first", {"T517T00000002 busy", "T517T00000001", "<x/>"}, "<x/>"},
                      BodyCase{"wait_and_header_together", {"T517T00000002T517T00000001<x/>"}, "<x/>"}),
    [](const auto& info) { return std::string(info.param.label); });

// A header with an error code is passed on unchanged as a WM_CENTRE_REPLY, with the kind of the
// request, and no body is stored.
TEST_F(CentreClient, AnErrorReplyIsReportedAsTextAndTheOldFileStays) {
    ASSERT_TRUE(plat::WriteFileAtomic(m_folder.File("dataqs.xml"), "<old/>"));
    CentreTestServer server({"T517T01000030"});
    Use(server);
    m_client->QueryLatest("x");
    ASSERT_TRUE(WaitEnded());
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].msg, WM_CENTRE_REPLY);
    EXPECT_EQ(Reports()[0].kind, CCentreClient::LatestKind);
    EXPECT_EQ(Reports()[0].text, "T517T01000030");
    EXPECT_EQ(File("dataqs.xml"), "<old/>");
}

TEST_F(CentreClient, AReplyThatBreaksOffIsNotAnnouncedAndTheOldFileStays) {
    ASSERT_TRUE(plat::WriteFileAtomic(m_folder.File("dataqs.xml"), "<old/>"));
    m_client->SetReceiveTimeoutForTest(2000); // well past the pause between two pieces
    // With close set to false the service falls silent after the second piece, so it is the
    // receive time-out that ends the transfer. The 2000 ms must stay well above the server's 60 ms
    // pause, or the transfer could end between the pieces.
    CentreTestServer server({"T517T00000001", "<GSM_DATA><GSM_DATA HEADER=\"STA\""}, false);
    Use(server);
    m_client->QueryRecords("x");
    ASSERT_TRUE(WaitEnded());
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].msg, WM_CENTRE_REPLY);
    // A broken-off reply has a space before the "!", while a failed connection gives "Host!"
    // without one. The texts are compared exactly.
    EXPECT_EQ(Reports()[0].text, "Error: Connect Server Host !");
    EXPECT_EQ(File("dataqs.xml"), "<old/>");
    for (const char* name : {"dataqs.xml"})
        EXPECT_TRUE(plat::FileExists(m_folder.File(name)));
}

TEST_F(CentreClient, AReplyPastTheLimitIsRefusedAndNotKept) {
    ASSERT_TRUE(plat::WriteFileAtomic(m_folder.File("dataqs.xml"), "<old/>"));
    m_client->SetReplyLimitForTest(4096);
    const std::string refused = CCentreClient::TooLargeText(4096);
    EXPECT_EQ(refused, "Error: The reply is larger than 4 KB and was refused.");
    // Exactly the limit is kept; one byte more, in any piece, is not.
    const std::string block(1024, 'x');
    struct Case {
        int kind;
        std::vector<std::string> pieces;
        bool kept;
    };
    // The header does not count towards the limit: four blocks of 1024 make exactly 4096 and are
    // kept, although the header came as well. In the second case the "y" makes 4097. In the count
    // case the 13 bytes of DataCount="5" go over, so the 5 must not be taken. A log-in has no body
    // to store, but its pieces are added up in the same way.
    const Case cases[] = {
        {CCentreClient::RecordsKind, {"T517T00000001", block, block, block, block}, true},
        {CCentreClient::RecordsKind, {"T517T00000001" + block, block, block, block, "y"}, false},
        {CCentreClient::CountKind, {"T517T00000001", block, block, block, block, "DataCount=\"5\""}, false},
        {CCentreClient::LogInKind, {block, block, block, block, "y"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Reports().clear();
        CentreTestServer server(c.pieces);
        Use(server);
        if (c.kind == CCentreClient::LogInKind)
            m_client->LogIn();
        else
            ASSERT_TRUE(m_client->StartTransfer(c.kind, "x"));
        ASSERT_TRUE(WaitEnded());
        // The last report is the one checked, because a log-in also reports the pieces that came
        // before the refusal.
        ASSERT_FALSE(Reports().empty());
        if (c.kept) {
            EXPECT_EQ(Reports().back().msg, WM_CENTRE_FILE_READY);
            EXPECT_EQ(File("dataqs.xml").size(), 4096u);
            // The kept case has replaced the file, so the old content is put back for the refused
            // cases to find.
            ASSERT_TRUE(plat::WriteFileAtomic(m_folder.File("dataqs.xml"), "<old/>"));
        } else {
            EXPECT_EQ(Reports().back().msg, WM_CENTRE_REPLY);
            EXPECT_EQ(Reports().back().kind, c.kind);
            EXPECT_EQ(Reports().back().text, refused);
            EXPECT_EQ(m_client->StatusText(), refused);
            EXPECT_EQ(File("dataqs.xml"), "<old/>");
        }
    }
    EXPECT_EQ(g_CentreRecordCount.load(), -1) << "a refused count stays unknown";
}

TEST_F(CentreClient, TheCountIsReadAcrossPiecesAndNotAnnounced) {
    // The number is cut between "2" and "5". Reading it from a single piece would give 2, so the
    // 25 shows that the body is joined first.
    CentreTestServer server({"T517T00000001", "<GSM_DATA><GSM_DATA DataCount=\"2", "5\"/></GSM_DATA>"});
    Use(server);
    m_client->QueryCount("02011:000123");
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(g_CentreRecordCount.load(), 25);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(File("dataCountqs.xml"), "<GSM_DATA><GSM_DATA DataCount=\"25\"/></GSM_DATA>");
}

TEST_F(CentreClient, ACountWithoutANumberLeavesItUnknown) {
    CentreTestServer server({"T517T00000001", "<GSM_DATA/>"});
    Use(server);
    // A count transfer sends no report when it succeeds, so a caller can tell that it ended by
    // TransfersEnded going up by one, even when the count stays -1.
    const unsigned before = m_client->TransfersEnded();
    m_client->QueryCount("x");
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(g_CentreRecordCount.load(), -1);
    EXPECT_EQ(m_client->TransfersEnded(), before + 1) << "the end of the transfer can still be seen";
}

TEST_F(CentreClient, ACountTransferStoppedFromOutsideCountsZero) {
    CentreTestServer server({"T517T00000001"}, false);
    Use(server);
    const unsigned before = m_client->TransfersEnded();
    m_client->QueryCount("x");
    // Stopping waits until the request has reached the service, so that a running transfer is
    // stopped and not one still connecting.
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));
    m_client->StopTransfer();
    ASSERT_TRUE(WaitUntil([&] { return m_client->TransfersEnded() == before + 1; }));
    // A stopped count gives 0, unlike a reply without a number, which leaves -1.
    EXPECT_EQ(g_CentreRecordCount.load(), 0);
}

TEST_F(CentreClient, VersionReplies) {
    {
        CentreTestServer server({"T517T00000004", "2.1.0"});
        Use(server);
        m_client->QueryVersion();
        ASSERT_TRUE(WaitEnded());
        EXPECT_EQ(server.Requests().at(0), "T517T20$0$");
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_EQ(Reports()[0].text, "ServerVersion=2.1.0");
    }
    Reports().clear();
    // This header has no version after it, and the report still comes, with nothing behind
    // "ServerVersion=".
    CentreTestServer empty({"T517T00000000"});
    Use(empty);
    m_client->QueryVersion();
    ASSERT_TRUE(WaitEnded());
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].msg, WM_CENTRE_REPLY);
    EXPECT_EQ(Reports()[0].text, "ServerVersion=");
}

TEST_F(CentreClient, ConnectionFailuresAreReportedWithTheKind) {
    uint16_t unused = 0;
    {
        // The probe takes a free port from the system and gives it up at the end of the block, so
        // nothing should be listening there when the client connects.
        plat::TcpListener probe;
        probe.Listen("127.0.0.1", 0);
        unused = probe.LocalPort();
    }
    m_client->m_port = std::to_string(unused);
    m_client->QueryRecords("x");
    ASSERT_TRUE(WaitEnded());
    // An empty port fails with the same text as a refused connection, and the report carries the
    // kind of the request that failed.
    m_client->m_port = "";
    m_client->LogOut();
    ASSERT_TRUE(WaitEnded());
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0].kind, CCentreClient::RecordsKind);
    EXPECT_EQ(Reports()[0].text, "Error: Connect Server Host!");
    EXPECT_EQ(Reports()[1].kind, CCentreClient::LogOutKind);
    EXPECT_EQ(Reports()[1].text, "Error: Connect Server Host!");
}

TEST_F(CentreClient, LogInReportsEachPieceAndTimesOut) {
    m_client->m_userName = "operator";
    m_client->m_password = "pw";
    m_client->SetReceiveTimeoutForTest(2000); // well past the pause between two pieces
    CentreTestServer server({"T517T00000001", "welcome"}, false);
    Use(server);
    m_client->LogIn();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(server.Requests().at(0), "T517T00$00:operator,pw$");
    // Log-in replies are not parsed for a header: both pieces are reported as they came, and the
    // silence after them adds the time-out text as a third report.
    ASSERT_EQ(Reports().size(), 3u);
    EXPECT_EQ(Reports()[0].text, "T517T00000001");
    EXPECT_EQ(Reports()[1].text, "welcome");
    EXPECT_EQ(Reports()[2].text, "Error: Connect Server Host !");
    EXPECT_EQ(Reports()[2].kind, CCentreClient::LogInKind);
}

TEST_F(CentreClient, OneTransferAtATimeAndNoLogInBesideIt) {
    // The service never closes, so the first transfer stays open while the three further attempts
    // are made. They are dropped, not queued: RequestKind stays RecordsKind and the service sees
    // one request.
    CentreTestServer server({"T517T00000001"}, false);
    Use(server);
    m_client->QueryRecords("first");
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));
    m_client->QueryLatest("second");
    m_client->LogIn();
    EXPECT_FALSE(m_client->StartTransfer(CCentreClient::CountKind, "T517T21$third$"));
    EXPECT_FALSE(m_client->ExchangeBusy());
    EXPECT_EQ(m_client->RequestKind(), CCentreClient::RecordsKind);
    m_client->StopTransfer();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(server.Requests().size(), 1u);
}

// The result file is named after the type in the request, the part between "1:" and the closing
// "$", with "_Type.xml" added. A type with a separator, a colon or a line break, or one that is
// empty or "..", gives an empty name, and StartTransfer then returns false without starting
// anything. No server is needed here.
TEST_F(CentreClient, TypeNamesThatAreNotPlainFileNamesAreNotRequested) {
    EXPECT_EQ(CCentreClient::ResultFileName(CCentreClient::TypeDefinitionKind, "T517T03$1:Tarvex-L$"),
              "Tarvex-L_Type.xml");
    for (const char* type : {"../../etc/cron", "a/b", "..", "", "C:evil", "with\nline"}) {
        const std::string text = std::string("T517T03$1:") + type + "$";
        EXPECT_EQ(CCentreClient::ResultFileName(CCentreClient::TypeDefinitionKind, text), "") << type;
        EXPECT_FALSE(m_client->StartTransfer(CCentreClient::TypeDefinitionKind, text)) << type;
    }
    EXPECT_FALSE(m_client->TransferBusy());
}

} // namespace
