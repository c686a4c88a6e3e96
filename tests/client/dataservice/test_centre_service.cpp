// The main window's side of the data service: requests routed to the client, reply texts
// turned into messages, and the reply files read into the device list, the type definitions
// and the history view's latest values, with the service on loopback.
#include "CentreTestServer.h"

#include "client/dataservice/CCentreService.h"
#include "client/dataservice/CentreTexts.h"
#include "client/dataservice/DataServiceGlobals.h"
#include "client/records/ClientMessages.h"
#include "platform/net/UdpSocket.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/ClientFixture.h"
#include "support/Wait.h"

namespace {

using centretest::CentreTestServer;
using centretest::Reply;

// Stands in for a page: it keeps the parameters of one kind of message in the order of arrival and
// answers 0. The parameters are kept as plain numbers, and a pointer among them is not followed.
class Recorder : public plat::Window {
public:
    explicit Recorder(unsigned msg) {
        OnMessage(msg, [this](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
            seen.emplace_back(w, l);
            return 0;
        });
    }
    std::vector<std::pair<plat::WPARAM, plat::LPARAM>> seen;
};

class CentreService : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        Clear();
        m_service = std::make_unique<CCentreService>(m_main);
        // The function beside each page says whether that page has a window at the moment. For the
        // record list it reads m_recordsHasWindow at each call, so a test can take the window away
        // halfway.
        m_service->SetHistoryView(&m_history, [] { return true; });
        m_service->SetRecordListPage(&m_records, [this] { return m_recordsHasWindow; });
    }
    void TearDown() override {
        // The service is destroyed before the lists it fills are cleared.
        m_service.reset();
        Clear();
        ClientFixture::TearDown();
    }
    // Run before and after each test, as these values are shared by the whole process. The busy
    // flag starts as false, so a test that checks its clearing has to set it first.
    static void Clear() {
        g_NetDeviceList.clear();
        g_DeviceTypes.clear();
        g_CentreBusy = false;
        g_CentreRecordCount = -1;
    }
    // A failed ASSERT leaves just this helper; the test is marked as failed but runs on.
    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(plat::WriteFileAtomic(m_program->File(name), bytes));
    }
    // The text travels as an address. That works because SendMessage returns after the handler has
    // run, so the string outlives its use.
    void Request(int kind, const std::string& text) {
        m_main.SendMessage(WM_CENTRE_REQUEST, static_cast<plat::WPARAM>(kind),
                           reinterpret_cast<plat::LPARAM>(&text));
    }
    // The path is a local string, which again relies on SendMessage having finished with it on
    // return. The file need not exist for the kinds that merely notify a page.
    void FileReady(int kind, const std::string& name) {
        const std::string path = m_program->File(name);
        m_main.SendMessage(WM_CENTRE_FILE_READY, static_cast<plat::WPARAM>(kind),
                           reinterpret_cast<plat::LPARAM>(&path));
    }
    // Hands the service a reply text as if the client had received it, so texts can be tested
    // without a connection.
    void SendReply(int kind, const std::string& text) {
        m_main.SendMessage(WM_CENTRE_REPLY, static_cast<plat::WPARAM>(kind),
                           reinterpret_cast<plat::LPARAM>(&text));
    }
    // Sets the client's address directly, so these tests need neither stored settings nor a
    // log-in.
    void UseServer(const CentreTestServer& server) {
        m_service->Client().m_host = "127.0.0.1";
        m_service->Client().m_port = server.PortText();
    }

    plat::ScriptedPrompts m_prompts;
    plat::Window m_main;
    Recorder m_history{WM_HISTORY_COMMAND};
    Recorder m_records{WM_RECORDS_READY};
    bool m_recordsHasWindow = true;
    std::unique_ptr<CCentreService> m_service;
};

TEST(CentreTexts, QueryReplyTextByCode) {
    // The digits after "T517T" choose the message: 2000, 2100 and 2200 at the end share the
    // database 2, and the digit after it tells operation, connection and table access apart.
    // 00000001 gives an empty message, since data follows. A code without a text of its own, such
    // as 00000004, and a text too short for a code come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Error: Connect Fail!", "Error: Connect Fail!"},
        {"T517T00000100", "Unknown Error."},
        {"T517T00003000", "User does not exist or password Error."},
        {"T517T01000030", "Command Error."},
        {"T517T00000200", "Command Error."},
        {"T517T00000300", "Command value Error."},
        {"T517T00002000", "Database operation Error."},
        {"T517T00002100", "Database Connection Error."},
        {"T517T00002200", "Database Table Access Error."},
        {"T517T00000000", "No content output."},
        {"T517T00000001", ""},
        {"T517T00000004", "T517T00000004"},
        {"T517T", "T517T"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(QueryReplyText(text), message) << text;
}

TEST(CentreTexts, SocketErrorTexts) {
    // The leading tabs and trailing spaces belong to the texts and are compared as well. A number
    // without an entry, such as 10059, gives an empty text.
    EXPECT_EQ(SocketErrorText(0), "Socket error 0 - Directly send error");
    EXPECT_EQ(SocketErrorText(10013), "Socket error 10013 - Permission denied ");
    EXPECT_EQ(SocketErrorText(10060), "\tSocket error 10060 - Connection timed out ");
    EXPECT_EQ(SocketErrorText(11004), "\tSocket error 11004 - Valid name, no data record of requested type");
    EXPECT_EQ(SocketErrorText(10059), "");
    // SocketErrorCode first turns the platform's errno into the numbering used by the texts:
    // ECONNREFUSED becomes 10061.
    EXPECT_EQ(SocketErrorText(SocketErrorCode(ECONNREFUSED)), "\tSocket error 10061 - Connection refused ");
}

TEST_F(CentreService, EveryFailedRequestIsToldWhereTheUserLooks) {
    std::vector<std::string> tips;
    // The recorder listens for one message, so this adds the page's status message beside it. The
    // text is copied, because the pointer belongs to the sender.
    m_records.OnMessage(WM_PAGE_STATUS, [&tips](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
        tips.push_back(*reinterpret_cast<const std::string*>(l));
        return 0;
    });
    // Set by hand so that both outcomes show: the three replies that are no failures leave it
    // true, and the failures have cleared it by the end.
    g_CentreBusy = true;
    // Log-in pieces and versions are replies, not failures; an empty message shows nothing.
    SendReply(CCentreClient::LogInKind, "Error: Connect Fail!");
    SendReply(CCentreClient::VersionKind, "ServerVersion=2");
    SendReply(CCentreClient::RecordsKind, "T517T00000001");
    EXPECT_TRUE(m_prompts.Texts().empty());
    EXPECT_TRUE(tips.empty());
    EXPECT_TRUE(g_CentreBusy.load());
    // The record list page's requests go to its tip.
    SendReply(CCentreClient::CountKind, "Error: Connect Server Host!");
    SendReply(CCentreClient::RecordsKind, "T517T00003000");
    EXPECT_EQ(tips, (std::vector<std::string>{"Error: Connect Server Host!",
                                              "User does not exist or password Error."}));
    // Without a window the tip is dropped and not moved to a message box: the count stays at 2,
    // and the box texts below hold no entry for it.
    m_recordsHasWindow = false;
    SendReply(CCentreClient::RecordsKind, "T517T00003000");
    EXPECT_EQ(tips.size(), 2u);
    // The others to a message box.
    SendReply(CCentreClient::LatestKind, "T517T00003000");
    SendReply(CCentreClient::DeviceListKind, "Error: Connect Server Host!");
    SendReply(CCentreClient::TypeDefinitionKind, "T517T00002100");
    // The limit is passed in bytes and shown in KB. This text is no reply code, so it reaches the
    // box unchanged.
    SendReply(CCentreClient::HistoryValuesKind, CCentreClient::TooLargeText(CCentreClient::kMaxReplyBytes));
    // Each box shows the message and not the raw code, in the order in which the replies came.
    EXPECT_EQ(m_prompts.Texts(),
              (std::vector<std::string>{"User does not exist or password Error.",
                                        "Error: Connect Server Host!", "Database Connection Error.",
                                        "Error: The reply is larger than 8192 KB and was refused."}));
    EXPECT_EQ(m_prompts.Boxes().at(0).caption, "Corvane");
    EXPECT_FALSE(g_CentreBusy.load());
}

TEST_F(CentreService, LatestValuesGoToTheHistoryProfileByAttributePosition) {
    // The profile number picks the list to be filled, here g_RecvMsgLists[3].
    CurrentHistoryProfile = 3;
    g_CentreBusy = true;
    // The first row leaves gaps between its channels, the second holds 99999 and the third starts
    // its values with an attribute that is no channel. Each row tests a rule of its own.
    Write("dataqs.xml",
          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<GSM_DATA>"
          "<GSM_DATA GSM_ID=\"000001\" UPLOADTIME=\"2024-05-01 10:00:00\" A00=\"1.5\" A03=\"7\" U01=\"230\"/>"
          "<GSM_DATA GSM_ID=\"000002\" UPLOADTIME=\"t\" A05=\"99999\"/>"
          "<GSM_DATA GSM_ID=\"000003\" UPLOADTIME=\"t\" X=\"1\" A00=\"2\"/>"
          "</GSM_DATA>");
    FileReady(CCentreClient::LatestKind, "dataqs.xml");
    // Taken after FileReady has returned, because the handler fills these same lists.
    std::lock_guard lock(g_RecvMsgListsMutex);
    const auto& list = g_RecvMsgLists[3];
    ASSERT_EQ(list.size(), 2u) << "the record with 99999 is dropped";
    EXPECT_EQ(list[0].m_deviceId, "000001");
    EXPECT_EQ(list[0].m_uploadTime, "2024-05-01 10:00:00");
    EXPECT_EQ(list[0].m_analog[0].m_present, 1);
    EXPECT_EQ(list[0].m_analog[0].m_value, "1.5");
    EXPECT_EQ(list[0].m_analog[1].m_present, 0);
    // The digits in the name give the index: A03 is the second analog value in the row but lands
    // in slot 3, and slot 1 stays empty. In the same way U01 goes to m_ac[1] and leaves m_ac[0]
    // without a value.
    EXPECT_EQ(list[0].m_analog[3].m_value, "7");
    EXPECT_EQ(list[0].m_ac[0].m_present, 0);
    EXPECT_EQ(list[0].m_ac[1].m_value, "230");
    // The third row sits at index 1, so a dropped record leaves no gap in the list.
    EXPECT_EQ(list[1].m_deviceId, "000003");
    for (const auto& slot : list[1].m_analog)
        EXPECT_EQ(slot.m_present, 0) << "a third attribute that is no channel leaves no values";
    ASSERT_EQ(m_history.seen.size(), 1u);
    // A pair of zeros tells the history view that new records are in its list.
    EXPECT_EQ(m_history.seen[0], (std::pair<plat::WPARAM, plat::LPARAM>{0, 0}));
    EXPECT_FALSE(g_CentreBusy.load());
}

TEST_F(CentreService, RecordsAndHistoryValuesTellTheirPages) {
    g_CentreBusy = true;
    // The file is not written beforehand in this test: for this kind the service just tells the
    // page that it is there.
    FileReady(CCentreClient::RecordsKind, "dataqs.xml");
    EXPECT_EQ(m_records.seen.size(), 1u);
    EXPECT_FALSE(g_CentreBusy.load());
    m_recordsHasWindow = false;
    FileReady(CCentreClient::RecordsKind, "dataqs.xml");
    EXPECT_EQ(m_records.seen.size(), 1u) << "a page without a window is not told";

    // The same file kind leads to different messages, chosen by HistoryQueryKind: 3 sends (2, 5),
    // 4 sends (0, 3) and 1 sends (2, 4). The order of the three calls is the order expected at the
    // end.
    HistoryQueryKind = 3;
    FileReady(CCentreClient::HistoryValuesKind, "dataqs.xml");
    HistoryQueryKind = 4;
    FileReady(CCentreClient::HistoryValuesKind, "dataqs.xml");
    HistoryQueryKind = 1;
    FileReady(CCentreClient::HistoryValuesKind, "dataqs.xml");
    // A chart that took its values is refreshed, as after a download.
    EXPECT_EQ(m_history.seen, (std::vector<std::pair<plat::WPARAM, plat::LPARAM>>{{2, 5}, {0, 3}, {2, 4}}));
}

TEST_F(CentreService, HistoryValuesOfAPaneQueryFillTheProfilesRecords) {
    // Server run mode's pane query: the records form into the current profile's record list,
    // each analog value that the logger had, with the service's time kept whole.
    CurrentHistoryProfile = 2;
    // Kind 5 has the file read into the records of profile 2, where the kinds in the test before
    // ended in a message to the view.
    HistoryQueryKind = 5;
    g_CentreBusy = true;
    // One real reading, one 99999 and one empty value in the same row. Here the last two leave
    // their own slots empty and the record stays, while among the latest values a 99999 drops the
    // whole record.
    Write("dataqs.xml", "<GSM_DATA>"
                        "<GSM_DATA HEADER=\"STA\" GSM_ID=\"100001\" UPLOADTIME=\"2026-03-05 10:00:00\" "
                        "ARRIVALTIME=\"x\" A00=\"1.5\" A01=\"99999\" A02=\"\" P00=\"7\"/>"
                        "<GSM_DATA HEADER=\"STA\" GSM_ID=\"100002\" UPLOADTIME=\"2026-03-05 10:05:00\" "
                        "A28=\"-3\"/></GSM_DATA>");
    FileReady(CCentreClient::HistoryValuesKind, "dataqs.xml");
    {
        // The inner block releases the lock before the messages are checked.
        std::lock_guard lock(g_RecvMsgListsMutex);
        const auto& list = g_RecvMsgLists[2];
        ASSERT_EQ(list.size(), 2u) << "a missing reading drops no record";
        EXPECT_EQ(list[0].m_deviceId, "100001");
        EXPECT_EQ(list[0].m_uploadTime, "2026-03-05 10:00:00");
        // The date is the first ten characters of the upload time, stored beside the full text.
        EXPECT_EQ(list[0].m_uploadDate, "2026-03-05");
        EXPECT_EQ(list[0].m_analog[0].m_present, 1);
        EXPECT_EQ(list[0].m_analog[0].m_value, "1.5");
        EXPECT_EQ(list[0].m_analog[1].m_present, 0) << "99999 is no reading";
        EXPECT_EQ(list[0].m_analog[2].m_present, 0);
        // The only value in its row, yet it goes to slot 28, because the name and not the place
        // decides.
        EXPECT_EQ(list[1].m_analog[28].m_value, "-3");
    }
    EXPECT_EQ(m_history.seen, (std::vector<std::pair<plat::WPARAM, plat::LPARAM>>{{0, 0}}));
    EXPECT_FALSE(g_CentreBusy.load());
}

TEST_F(CentreService, ARequestWaitsForTheRunningTransferInsteadOfBeingLost) {
    // The first reply comes slowly; the second request finds it running and goes after it.
    CentreTestServer server({"T517T00000001", "<GSM_DATA/>"});
    UseServer(server);
    // The client reports to the main window through this port, as the end of a transfer has to
    // reach the service.
    m_service->Client().SetReportWindow(m_main.Port());
    // Started on the client directly, so that a transfer is already running when the next request
    // arrives.
    ASSERT_TRUE(m_service->Client().StartTransfer(CCentreClient::DeviceListKind, "T517T02$0$"));
    const std::string text = "02031:100001,mask,20260305000000,20260306000000";
    // Sent without the Request helper, which drops the result. The 1 says that the request was
    // taken, although it still has to wait for its turn.
    EXPECT_EQ(m_main.SendMessage(WM_CENTRE_REQUEST, CCentreClient::HistoryValuesKind,
                                 reinterpret_cast<plat::LPARAM>(&text)),
              1);
    // The second request is counted as soon as the server has it, so the wait also covers the end
    // of its transfer.
    ASSERT_TRUE(
        WaitUntil([&] { return server.Requests().size() == 2 && !m_service->Client().TransferBusy(); }));
    // The kind supplies "T517T21$" in front and the closing "$"; the text itself goes between them
    // unchanged.
    EXPECT_EQ(server.Requests()[1], "T517T21$" + text + "$");
}

TEST_F(CentreService, ARecordsRequestRunsToTheRecordListPage) {
    CentreTestServer server({"T517T00000001", "<GSM_DATA/>"});
    UseServer(server);
    g_CentreBusy = true;
    // This kind puts "T517T01$" in front of the text. The reply then passes through the client and
    // the file message until the page is told, which is the point the wait looks for.
    Request(CCentreClient::RecordsKind, "02001:000123,mask,a,b");
    ASSERT_TRUE(WaitUntil([&] { return !m_records.seen.empty(); }));
    EXPECT_EQ(server.Requests().at(0), "T517T01$02001:000123,mask,a,b$");
    EXPECT_EQ(m_service->LastRequestKind(), CCentreClient::RecordsKind);
    EXPECT_FALSE(g_CentreBusy.load());
    // A kind that the service does not know sends nothing. The wait lets any transfer that might
    // have started finish, so the count of 1 would show it.
    Request(99, "nothing");
    ASSERT_TRUE(WaitUntil([&] { return !m_service->Client().TransferBusy(); }));
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Builds a definition in which just the type, the name of A00 and its enable value vary. P03, O08
// and K28 are fixed, giving one channel from each of three other families to check.
std::string Definition(const std::string& type, const std::string& a00Name, int a00Enable) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<HEALTHCHECK>"
           "<DeviceEnable><Type DeviceName=\"" +
           type + "\" A00=\"" + std::to_string(a00Enable) +
           "\" P03=\"1\" O08=\"1\"/></DeviceEnable>"
           "<DeviceFormat><Type DeviceName=\"" +
           type + "\"/></DeviceFormat><DeviceName><Type DeviceName=\"" + type + "\" A00=\"" + a00Name +
           "\" K28=\"Door\"/></DeviceName><DeviceModify><Type DeviceName=\"" + type +
           "\" A00=\"1\"/></DeviceModify></HEALTHCHECK>";
}

TEST_F(CentreService, TheDeviceListLoadsCachedTypesAndFetchesTheOthers) {
    // Two loggers share a type that is cached, one has a type that is not, and one has a name that
    // cannot serve as a file name: definitions are stored as the type name plus ".xml", and "../x"
    // would lead out of the folder.
    Write("TarvexX_DeviceID_Info.xml",
          "<GSM_DATA><GSM_DATA GSM_ID=\"000001\" GSM_NAME=\"Pump\" GSM_TYPE=\"Tarvex_L\"/>"
          "<GSM_DATA GSM_ID=\"000002\" GSM_NAME=\"Tank\" GSM_TYPE=\"Tarvex_M\"/>"
          "<GSM_DATA GSM_ID=\"000003\" GSM_NAME=\"Odd\" GSM_TYPE=\"../x\"/>"
          "<GSM_DATA GSM_ID=\"000004\" GSM_NAME=\"Pump 2\" GSM_TYPE=\"Tarvex_L\"/></GSM_DATA>");
    Write("Tarvex_L.xml", Definition("Tarvex_L", "Flow", 1)); // cached before
    // The reply is the same for every request, so the list of requests is what proves that the
    // right type was asked for.
    CentreTestServer server([](const std::string&) {
        return Reply{{"T517T00000001", Definition("Tarvex_M", "Level", 0)}};
    });
    UseServer(server);
    m_service->Client().SetReportWindow(m_main.Port());

    FileReady(CCentreClient::DeviceListKind, "TarvexX_DeviceID_Info.xml");
    // The message starts the work on the list, which has to fetch a definition before it can end.
    // The globals are read once it has stopped and been joined.
    ASSERT_TRUE(WaitUntil([&] { return !m_service->DeviceListRunning(); }));
    m_service->JoinDeviceList();

    ASSERT_EQ(g_NetDeviceList.size(), 4u);
    EXPECT_EQ(g_NetDeviceList[1].GSM_NAME, "Tank");
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"T517T03$1:Tarvex_M$"})
        << "one request for the type not cached, none for the cached one or the odd name";
    // The odd type gets no entry, yet its logger is still among the four in the list.
    ASSERT_EQ(g_DeviceTypes.size(), 2u);
    const DeviceTypeDef& l = g_DeviceTypes.at("Tarvex_L");
    EXPECT_EQ(l.m_enable[0], 1);
    EXPECT_EQ(l.m_names[0], "Flow");
    // The channels of all families lie in one array, each family from its own base. P03 is found
    // at PulseBase + 3, O08 at RelayBase + 8 and K28 at DigitalBase + 28.
    EXPECT_EQ(l.m_enable[DeviceTypeDef::PulseBase + 3], 1);
    EXPECT_EQ(l.m_enable[DeviceTypeDef::RelayBase + 8], 1);
    EXPECT_EQ(l.m_names[DeviceTypeDef::DigitalBase + 28], "Door");
    EXPECT_EQ(l.m_modify[0], 1);
    // A channel the definition does not mention, here A01, reads as 0.
    EXPECT_EQ(l.m_modify[1], 0);
    const DeviceTypeDef& m = g_DeviceTypes.at("Tarvex_M");
    EXPECT_EQ(m.m_names[0], "Level");
    EXPECT_EQ(m.m_enable[0], 0);
    // The received definition is cached under its own type name, not cut at its first "_".
    std::string cached;
    // The cached file holds the received bytes unchanged.
    EXPECT_TRUE(plat::ReadFile(m_program->File("Tarvex_M.xml"), cached));
    EXPECT_EQ(cached, Definition("Tarvex_M", "Level", 0));
    EXPECT_FALSE(plat::FileExists(m_program->File("Tarvex.xml")));
    EXPECT_EQ(GetCentreAnalogName("000001", "A00"), "Flow");
}

TEST_F(CentreService, ADefinitionThatNeverComesDoesNotHoldTheDeviceList) {
    Write("TarvexX_DeviceID_Info.xml", "<GSM_DATA><GSM_DATA GSM_ID=\"1\" GSM_NAME=\"a\" GSM_TYPE=\"T1\"/>"
                                       "<GSM_DATA GSM_ID=\"2\" GSM_NAME=\"b\" GSM_TYPE=\"T2\"/></GSM_DATA>");
    // Every request is answered with an error code and no data, so neither type can be loaded.
    CentreTestServer server([](const std::string&) { return Reply{{"T517T01000020"}}; });
    UseServer(server);
    m_service->Client().SetReportWindow(m_main.Port());
    FileReady(CCentreClient::DeviceListKind, "TarvexX_DeviceID_Info.xml");
    ASSERT_TRUE(WaitUntil([&] { return !m_service->DeviceListRunning(); }));
    // The second type is asked for although the first one failed.
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_TRUE(g_DeviceTypes.empty());
    // The loggers are listed even without definitions for their types.
    EXPECT_EQ(g_NetDeviceList.size(), 2u);
}

TEST_F(CentreService, AUdpTextIsSentOrItsErrorShown) {
    const std::string text = "T517T21$x$";
    // For this message the text's address travels in the first parameter, where the requests and
    // replies carry theirs in the second.
    m_main.SendMessage(WM_CENTRE_UDP_SEND, reinterpret_cast<plat::WPARAM>(&text), 0);
    ASSERT_EQ(m_prompts.Boxes().size(), 1u) << "no peer is set: the send fails";
    EXPECT_EQ(m_prompts.Boxes()[0].text, "Socket error 0 - Directly send error");
    EXPECT_EQ(m_prompts.Boxes()[0].caption, "Corvane");
    // Live frames are blocked after a send that worked; a failed one must leave them running.
    EXPECT_FALSE(LiveFramesBlocked.load());

    plat::UdpSocket peer;
    ASSERT_EQ(peer.Bind("127.0.0.1", 0), plat::NetStatus::Ok);
    // The limit of 3000 ms makes a datagram that never arrives fail the test and not hang it.
    peer.SetReceiveTimeout(3000);
    // The service asks for the address when it sends, so setting it between the two messages is
    // enough.
    m_service->udpPeer = [&](std::string& ip, int& port) {
        ip = "127.0.0.1";
        port = peer.LocalPort();
    };
    int shown = 0;
    m_service->showProgress = [&] { ++shown; };
    m_main.SendMessage(WM_CENTRE_UDP_SEND, reinterpret_cast<plat::WPARAM>(&text), 0);
    std::string got, from;
    uint16_t fromPort = 0;
    ASSERT_EQ(peer.ReceiveFrom(got, from, fromPort), plat::NetStatus::Ok);
    EXPECT_EQ(got, text);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(LiveFramesBlocked.load());
    // Still the one box from the failed send: the second send showed no error.
    EXPECT_EQ(m_prompts.Boxes().size(), 1u);
}

} // namespace
