// The data service on a loopback port, asked by Corvane's own data-service side (its client,
// the main window's reply handling and the record list page) and by plain sockets: each reply
// file holds what the store holds, each bad request gets its refusal and nothing else, and a
// log-in admits its address until it expires.
#include "MemoryStore.h"
#include "ServicePeer.h"

#include "centre/service/DataService.h"
#include "client/dataservice/CCentreClient.h"
#include "client/dataservice/CCentreService.h"
#include "client/dataservice/CHistorySortDataDlg.h"
#include "client/dataservice/CentreTexts.h"
#include "client/dataservice/DataServiceGlobals.h"
#include "client/records/ClientMessages.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shared/protocol/CentreRequests.h"
#include "shared/xml/XmlDocument.h"
#include "support/CentreReportWindow.h"
#include "support/ClientFixture.h"
#include "support/TempFolder.h"
#include "support/Wait.h"

#include <QDateEdit>
#include <QTableWidget>
#include <QTimeEdit>

#include <arpa/inet.h>
#include <condition_variable>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using centre::DataService;
using centretest::MakeRecord;
using centretest::MemoryStore;
using P = CHistorySortDataDlg;
namespace proto = centreproto;

using centretest::Attributes;
using centretest::Elements;
using centretest::Exchange;

constexpr const char* kUser = "operator";
constexpr const char* kPassword = "s3cret,pass";

// A record as the records form carries it with the page's mask.
Attributes Expected(const centre::StoredRecord& r, const std::string& mask) {
    Attributes all = {{"HEADER", r.header},   {"CLIENTCODE", r.clientCode}, {"GSM_ID", r.deviceId},
                      {"VOLTAGE", r.voltage}, {"UPLOADTIME", r.uploadTime}, {"ARRIVALTIME", r.arrivalTime}};
    std::vector<std::string> order = {"HEADER",  "CLIENTCODE", "GSM_ID",
                                      "VOLTAGE", "UPLOADTIME", "ARRIVALTIME"};
    auto add = [&](char letter, const auto& values) {
        for (std::size_t n = 0; n < values.size(); ++n) {
            char name[8];
            std::snprintf(name, sizeof name, "%c%02zu", letter, n);
            all[name] = values[n];
            order.push_back(name);
        }
    };
    add('A', r.a);
    add('P', r.p);
    add('K', r.k);
    add('O', r.o);
    Attributes selected;
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (mask[i] == '1')
            selected[order[i]] = all[order[i]];
    return selected;
}

class DataServiceRun : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        g_NetDeviceList.clear();
        g_DeviceTypes.clear();
        g_CentreBusy = false;
        g_CentreRecordCount = -1;
        std::string error;
        ASSERT_TRUE(m_service.Answers().Accounts().SetPassword(kUser, kPassword, error,
                                                               centre::AccountFile::kFewestIterations));
        m_service.Answers().SetClock([this] { return centre::Admissions::Clock::now() + m_later.load(); });
        m_service.SetBindAddress("127.0.0.1");
        ASSERT_EQ(m_service.Start(0), DataService::StartResult::Started);
        Aim(m_centre.Client());
        m_centre.Client().SetReportWindow(m_main.Port());
        m_centre.SetHistoryView(&m_history, [] { return true; });
        for (const auto& [id, hour, n] : {std::tuple{"100001", 9, 1}, std::tuple{"100002", 10, 2},
                                          std::tuple{"100001", 11, 3}, std::tuple{"100001", 12, 4}}) {
            char time[32];
            std::snprintf(time, sizeof time, "2024-05-06 %02d:00:00", hour);
            Store(MakeRecord(id, time, n));
        }
        ASSERT_TRUE(plat::WriteFileAtomic(m_folder.File("Devices.ini"), "[100001]\r\nName=Boiler house\r\n"));
    }
    void TearDown() override {
        m_page.reset();
        m_service.Stop();
        g_NetDeviceList.clear();
        g_DeviceTypes.clear();
        g_CentreBusy = false;
        ClientFixture::TearDown();
    }
    void Aim(CCentreClient& client) {
        client.m_host = "127.0.0.1";
        client.m_port = std::to_string(m_service.LocalPort());
        client.m_userName = kUser;
        client.m_password = kPassword;
    }
    void Store(const centre::StoredRecord& record) {
        m_store.Add(record);
        m_stored.push_back(record);
    }
    bool LogIn() {
        m_centre.Client().LogIn();
        return WaitUntil([&] { return !m_centre.Client().ExchangeBusy(); }) &&
               m_service.Answers().Admitted().Count(centre::Admissions::Clock::now()) == 1;
    }
    void Request(int kind, const std::string& text) {
        m_main.SendMessage(WM_CENTRE_REQUEST, static_cast<plat::WPARAM>(kind),
                           reinterpret_cast<plat::LPARAM>(&text));
    }
    // Waits until the transfer started last has ended. Its channel is free before an error reply
    // is told, and the telling (a prompt) waits for this thread: the end is counted after it.
    bool Idle() {
        const bool ended = WaitUntil([&] {
            return m_centre.Client().TransfersEnded() > m_endsSeen && !m_centre.Client().TransferBusy() &&
                   !g_CentreBusy.load();
        });
        m_endsSeen = m_centre.Client().TransfersEnded();
        return ended;
    }
    std::vector<centre::StoredRecord> StoredOf(const std::string& id) const {
        std::vector<centre::StoredRecord> of;
        for (const auto& r : m_stored)
            if (r.deviceId == id)
                of.push_back(r);
        return of;
    }

    TempFolder m_folder; // the centre's
    MemoryStore m_store;
    std::vector<centre::StoredRecord> m_stored;
    DataService m_service{&m_store, m_folder.Path()};
    std::atomic<std::chrono::seconds> m_later{std::chrono::seconds(0)};
    unsigned m_endsSeen = 0;

    plat::ScriptedPrompts m_prompts;
    plat::Window m_main;
    struct Recorder : plat::Window {
        Recorder() {
            OnMessage(WM_HISTORY_COMMAND, [this](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
                seen.emplace_back(w, l);
                return 0;
            });
        }
        std::vector<std::pair<plat::WPARAM, plat::LPARAM>> seen;
    } m_history;
    CCentreService m_centre{m_main};
    std::unique_ptr<P> m_page;
};

TEST_F(DataServiceRun, TheClientLogsInWithItsTextsAndIsToldAWrongPassword) {
    CentreReportWindow window;
    CCentreClient client;
    client.SetReportWindow(window.Port());
    Aim(client);
    using Replies = std::vector<std::pair<int, std::string>>;
    auto run = [&](auto&& start) {
        window.reports.clear();
        start();
        EXPECT_TRUE(window.WaitEnded());
        Replies replies;
        for (const auto& r : window.reports)
            if (r.msg == WM_CENTRE_REPLY)
                replies.emplace_back(r.kind, r.text);
        return replies;
    };
    // The version is answered before a log-in.
    EXPECT_EQ(run([&] { client.QueryVersion(); }), (Replies{{20, "ServerVersion=Tollmere 1.1.6"}}));

    client.m_password = "s3cret";
    const Replies refused = run([&] { client.LogIn(); });
    EXPECT_EQ(refused, (Replies{{10, std::string(proto::kReplyNotLoggedIn)}}));
    EXPECT_EQ(QueryReplyText(refused.at(0).second), "User does not exist or password Error.");
    EXPECT_EQ(run([&] { client.QueryLatest("02021:"); }),
              (Replies{{14, std::string(proto::kReplyNotLoggedIn)}}));

    client.m_password = kPassword;
    const Replies admitted = run([&] { client.LogIn(); });
    EXPECT_EQ(admitted, (Replies{{10, std::string(proto::kHeaderBody)}}));
    EXPECT_EQ(QueryReplyText(admitted.at(0).second), "");
    EXPECT_EQ(run([&] { client.QueryLatest("02021:"); }), Replies{}) << "a file, announced";
    EXPECT_EQ(run([&] { client.LogOut(); }), Replies{});
    EXPECT_EQ(run([&] { client.QueryLatest("02021:"); }),
              (Replies{{14, std::string(proto::kReplyNotLoggedIn)}}));
}

TEST_F(DataServiceRun, TheDeviceListAndItsTypesReachCorvanesTables) {
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(m_centre.Client().StartTransfer(CCentreClient::DeviceListKind,
                                                std::string(proto::kDeviceListRequest)));
    ASSERT_TRUE(
        WaitUntil([&] { return !m_centre.Client().TransferBusy() && !m_centre.DeviceListRunning(); }));
    m_centre.JoinDeviceList();
    ASSERT_EQ(g_NetDeviceList.size(), 2u);
    EXPECT_EQ(g_NetDeviceList[0].GSM_ID, "100001");
    EXPECT_EQ(g_NetDeviceList[0].GSM_NAME, "Boiler house");
    EXPECT_EQ(g_NetDeviceList[0].GSM_TYPE, "Kelmar");
    EXPECT_EQ(g_NetDeviceList[1].GSM_NAME, "100002") << "a logger the operator did not name";
    // The one type was fetched (kind 16) from the built-in default and read.
    ASSERT_EQ(g_DeviceTypes.count("Kelmar"), 1u);
    const DeviceTypeDef& type = g_DeviceTypes.at("Kelmar");
    EXPECT_EQ(type.m_enable[0], 0);
    EXPECT_EQ(type.m_enable[1], 1);
    EXPECT_EQ(type.m_enable[11], 1);
    EXPECT_EQ(type.m_enable[12], 0);
    EXPECT_EQ(type.m_enable[DeviceTypeDef::PulseBase + 8], 1);
    EXPECT_EQ(type.m_enable[DeviceTypeDef::DigitalBase + 11], 1);
    EXPECT_EQ(type.m_enable[DeviceTypeDef::RelayBase + 4], 1);
    EXPECT_EQ(type.m_enable[DeviceTypeDef::RelayBase + 5], 0);
    EXPECT_EQ(GetCentreAnalogName("100001", "A01"), "Analog 1");
    std::string cached;
    ASSERT_TRUE(plat::ReadFile(m_program->File("Kelmar_Type.xml"), cached));
    EXPECT_EQ(cached, centre::DeviceCatalogue::DefaultTypeDefinition());
    // The service put the default type where the operator keeps the others, as a model.
    std::string model;
    ASSERT_TRUE(plat::ReadFile(m_folder.File("Types/Kelmar.xml"), model));
    EXPECT_EQ(model, cached);
}

TEST_F(DataServiceRun, TheRecordListPageCountsAndListsTheStoredRecords) {
    g_NetDeviceList = {{"100001", "Boiler house", "Kelmar"}, {"100002", "100002", "Kelmar"}};
    ASSERT_TRUE(LogIn());
    m_page = std::make_unique<P>();
    m_page->SetMainWindow(&m_main);
    m_page->SetQueryPollForTest(20);
    m_centre.SetRecordListPage(m_page.get(), [this] { return m_page->HasWindow(); });
    m_page->Create(nullptr);
    m_page->show();
    m_page->ItemAs<QDateEdit>(P::IDC_START_DATE)->setDate(QDate(2024, 5, 6));
    m_page->ItemAs<QTimeEdit>(P::IDC_START_TIME)->setTime(QTime(10, 30, 0));
    m_page->ItemAs<QDateEdit>(P::IDC_END_DATE)->setDate(QDate(2024, 5, 7));
    m_page->ItemAs<QTimeEdit>(P::IDC_END_TIME)->setTime(QTime(0, 0, 0));
    m_page->DeviceList()->selectRow(0);
    m_page->Fire(P::IDC_QUERY);
    ASSERT_TRUE(WaitUntil([&] { return !m_page->QueryRunning(); }));
    EXPECT_EQ(m_page->GetItemText(P::IDC_TIP), "Query Success .");

    // The two records of 100001 from 10:30 on, as the page lists them.
    const std::vector<centre::StoredRecord> expected = {m_stored[2], m_stored[3]};
    QTableWidget* list = m_page->RecordList();
    ASSERT_EQ(list->rowCount(), 2);
    auto cell = [&](int row, int column) {
        auto* item = list->item(row, column);
        return item ? item->text().toStdString() : std::string();
    };
    auto shown = [](const std::string& value) { return value.empty() ? std::string("null") : value; };
    for (int row = 0; row < 2; ++row) {
        const centre::StoredRecord& r = expected[static_cast<std::size_t>(row)];
        EXPECT_EQ(cell(row, 0), r.header);
        EXPECT_EQ(cell(row, 1), r.clientCode);
        EXPECT_EQ(cell(row, 2), r.deviceId);
        EXPECT_EQ(cell(row, 3), r.voltage);
        EXPECT_EQ(cell(row, 4), "06-05-2024 " + r.uploadTime.substr(11));
        for (std::size_t n = 0; n < 15; ++n)
            EXPECT_EQ(cell(row, 6 + static_cast<int>(n)), shown(r.a[n])) << "A" << n;
        for (std::size_t n = 0; n < 7; ++n)
            EXPECT_EQ(cell(row, 21 + static_cast<int>(n)), shown(r.p[n])) << "P" << n;
        for (std::size_t n = 0; n < 17; ++n)
            EXPECT_EQ(cell(row, 28 + static_cast<int>(n)), shown(r.k[n])) << "K" << n;
        for (std::size_t n = 0; n < 5; ++n)
            EXPECT_EQ(cell(row, 45 + static_cast<int>(n)), shown(r.o[n])) << "O" << n;
    }
    // The count went first, and its file holds it.
    EXPECT_EQ(Elements(m_program->File("dataCountqs.xml")), (std::vector<Attributes>{{{"DataCount", "2"}}}));
}

TEST_F(DataServiceRun, ARangeOfMoreThan2000IsCountedAndItsRecordsRefused) {
    for (int i = 0; i < 2001; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2024-05-07 %02d:%02d:%02d", i / 3600, i / 60 % 60, i % 60);
        Store(MakeRecord("100003", time, i));
    }
    ASSERT_TRUE(LogIn());
    m_centre.Client().QueryCount("02011:100003," + std::string(90, '0') + ",20240507000000,20240508000000");
    ASSERT_TRUE(WaitUntil([&] { return g_CentreRecordCount.load() != -1; }));
    EXPECT_EQ(g_CentreRecordCount.load(), 2001);
    ASSERT_TRUE(Idle());
    g_CentreBusy = true;
    Request(CCentreClient::RecordsKind,
            "02001:100003," + P::RecordsMask() + ",20240507000000,20240508000000");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_centre.Client().StatusText(), proto::kReplyValueError);
    EXPECT_FALSE(plat::FileExists(m_program->File("dataqs.xml")));

    // A second less holds 2,000: a reply of more than a megabyte, taken whole.
    g_CentreBusy = true;
    Request(CCentreClient::RecordsKind,
            "02001:100003," + P::RecordsMask() + ",20240507000000,20240507003319");
    ASSERT_TRUE(Idle());
    std::vector<Attributes> expected;
    for (const auto& r : StoredOf("100003"))
        if (r.uploadTime <= "2024-05-07 00:33:19")
            expected.push_back(Expected(r, P::RecordsMask()));
    ASSERT_EQ(expected.size(), 2000u);
    EXPECT_EQ(Elements(m_program->File("dataqs.xml")), expected);
}

TEST_F(DataServiceRun, TheHistoryViewsValuesAndTheLatestValuesAreWhatWasStored) {
    ASSERT_TRUE(LogIn());
    const std::string mask = P::RecordsMask();
    HistoryQueryKind = 3;
    g_CentreBusy = true;
    Request(CCentreClient::HistoryValuesKind,
            proto::HistoryValuesText(0, "100002|100001", mask, "20240506000000", "20240506235959"));
    ASSERT_TRUE(Idle());
    std::vector<Attributes> expected;
    for (const char* id : {"100002", "100001"})
        for (const auto& r : StoredOf(id))
            expected.push_back(Expected(r, mask));
    EXPECT_EQ(Elements(m_program->File("dataqs.xml")), expected);
    // The chart loads them and is refreshed, as after a download.
    EXPECT_EQ(m_history.seen, (std::vector<std::pair<plat::WPARAM, plat::LPARAM>>{{2, 5}, {0, 3}}));

    CurrentHistoryProfile = 2;
    g_CentreBusy = true;
    Request(CCentreClient::LatestKind, proto::LatestValuesText(0, "100001|100002|100009"));
    ASSERT_TRUE(Idle());
    std::lock_guard lock(g_RecvMsgListsMutex);
    const auto& list = g_RecvMsgLists[2];
    ASSERT_EQ(list.size(), 2u);
    const centre::StoredRecord* newest[] = {&m_stored[3], &m_stored[1]};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(list[i].m_deviceId, newest[i]->deviceId);
        EXPECT_EQ(list[i].m_uploadTime, newest[i]->uploadTime);
        for (std::size_t n = 0; n < 29; ++n) {
            EXPECT_EQ(list[i].m_analog[n].m_present, newest[i]->a[n].empty() ? 0 : 1) << n;
            EXPECT_EQ(list[i].m_analog[n].m_value, newest[i]->a[n]) << n;
        }
    }
    EXPECT_TRUE(m_prompts.Texts().empty());
}

TEST_F(DataServiceRun, APeerWithoutALogInIsRefusedAndTold) {
    Request(CCentreClient::LatestKind, proto::LatestValuesText(0, ""));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"User does not exist or password Error."});
    ASSERT_TRUE(LogIn());
    // Another address of this machine is another peer.
    const std::string request = "T517T21$02021:$";
    EXPECT_EQ(Exchange(m_service.LocalPort(), request, "127.0.0.2"), proto::kReplyNotLoggedIn);
    EXPECT_EQ(Exchange(m_service.LocalPort(), request).substr(0, 13), proto::kHeaderBody);
}

TEST_F(DataServiceRun, TheAdmissionExpiresAfterItsIdleTime) {
    ASSERT_TRUE(LogIn());
    const std::string request = "T517T21$02021:100001$";
    EXPECT_EQ(Exchange(m_service.LocalPort(), request).substr(0, 13), proto::kHeaderBody);
    m_later = std::chrono::seconds(9 * 60);
    EXPECT_EQ(Exchange(m_service.LocalPort(), request).substr(0, 13), proto::kHeaderBody);
    m_later = std::chrono::seconds(18 * 60);
    EXPECT_EQ(Exchange(m_service.LocalPort(), request).substr(0, 13), proto::kHeaderBody)
        << "each request starts the idle time again";
    m_later = std::chrono::seconds(28 * 60 + 1);
    EXPECT_EQ(Exchange(m_service.LocalPort(), request), proto::kReplyNotLoggedIn);
    EXPECT_EQ(Exchange(m_service.LocalPort(), request), proto::kReplyNotLoggedIn);
}

struct BadRequest {
    const char* label;
    std::string bytes;
    std::string reply;
    bool closeWriting = false;
};

class BadRequests : public DataServiceRun, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(BadRequests, GetTheirRefusalAndNothingElse) {
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(Exchange(m_service.LocalPort(), GetParam().bytes, "127.0.0.1", 20000, GetParam().closeWriting),
              GetParam().reply);
    // The service goes on answering.
    EXPECT_EQ(Exchange(m_service.LocalPort(), "T517T20$0$"),
              std::string(proto::kHeaderVersion) + "Tollmere 1.1.6");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadRequests,
    ::testing::Values(
        BadRequest{"unknown_command", "T517T99$0$", std::string(proto::kReplyCommandError)},
        BadRequest{"not_the_protocol", "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
                   std::string(proto::kReplyCommandError)},
        BadRequest{"bad_value", "T517T01$02001:100001,111,x,y$", std::string(proto::kReplyValueError)},
        BadRequest{"time_out_of_range",
                   "T517T21$02011:100001," + std::string(90, '0') + ",20241340000000,20241341000000$",
                   std::string(proto::kReplyValueError)},
        BadRequest{"a_megabyte_of_request", "T517T21$02021:" + std::string(1 << 20, '1'),
                   std::string(proto::kReplyValueError)},
        BadRequest{"a_megabyte_after_a_request", "T517T20$0$" + std::string(1 << 20, 'x'),
                   std::string(proto::kHeaderVersion) + "Tollmere 1.1.6"},
        BadRequest{"a_megabyte_of_noise", std::string(1 << 20, '\xFF'),
                   std::string(proto::kReplyCommandError)},
        BadRequest{"half_then_closed", "T517T21$02021:1000", std::string(proto::kReplyCommandError), true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DataServiceRun, TheClientSendingAMegabyteIsToldItsRefusal) {
    ASSERT_TRUE(LogIn());
    // The service refuses after 64 KiB but reads on, so the client's send ends and it reads.
    m_centre.Client().QueryLatest("02021:" + std::string(1 << 20, '1'));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(m_centre.Client().StatusText(), proto::kReplyValueError);
    EXPECT_EQ(m_prompts.Texts(), std::vector<std::string>{"Command value Error."});
}

TEST_F(DataServiceRun, HalfARequestThatStopsIsRefusedWhenItsTimeRunsOut) {
    m_service.Stop();
    m_service.SetRequestTimeout(std::chrono::milliseconds(300));
    ASSERT_EQ(m_service.Start(0), DataService::StartResult::Started);
    EXPECT_EQ(Exchange(m_service.LocalPort(), "T517T21$02021:1000"), proto::kReplyCommandError);
    EXPECT_EQ(Exchange(m_service.LocalPort(), ""), proto::kReplyCommandError) << "nothing at all";
    EXPECT_TRUE(WaitUntil([&] { return m_service.OpenConnections() == 0; }));
}

TEST_F(DataServiceRun, APortInUseIsToldApart) {
    DataService second(&m_store, m_folder.Path());
    second.SetBindAddress("127.0.0.1");
    EXPECT_EQ(second.Start(m_service.LocalPort()), DataService::StartResult::Occupied);
    EXPECT_FALSE(second.IsRunning());
    second.SetBindAddress("192.0.2.1"); // not an address of this machine
    EXPECT_EQ(second.Start(0), DataService::StartResult::BindFailed);
    EXPECT_EQ(m_service.Start(0), DataService::StartResult::AlreadyRunning);
}

TEST_F(DataServiceRun, ARequestInSinglyArrivingBytesIsAnswered) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(m_service.LocalPort());
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote), 0);
    for (char c : std::string("T517T20$0$")) {
        ASSERT_EQ(send(fd, &c, 1, MSG_NOSIGNAL), 1);
        usleep(2000);
    }
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    EXPECT_EQ(got, std::string(proto::kHeaderVersion) + "Tollmere 1.1.6");
}

// A store whose records query waits until the test lets it go.
class HeldStore : public MemoryStore {
public:
    centre::StoreStatus Records(const std::string& id, const std::string& from, const std::string& to,
                                std::size_t limit, std::vector<centre::StoredRecord>& records) override {
        std::unique_lock lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        lock.unlock();
        return MemoryStore::Records(id, from, to, limit, records);
    }
    bool Held() {
        std::lock_guard lock(m_mutex);
        return m_held;
    }
    void Release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false, m_released = false;
};

TEST(DataServiceLoad, ASlowQueryHoldsNoOtherRequest) {
    TempFolder folder;
    HeldStore store;
    store.Add(MakeRecord("100001", "2024-05-06 10:00:00"));
    DataService service(&store, folder.Path());
    service.SetBindAddress("127.0.0.1");
    std::string error;
    ASSERT_TRUE(service.Answers().Accounts().SetPassword(kUser, kPassword, error,
                                                         centre::AccountFile::kFewestIterations));
    ASSERT_EQ(service.Start(0), DataService::StartResult::Started);
    ASSERT_EQ(Exchange(service.LocalPort(), std::string("T517T00$00:") + kUser + "," + kPassword + "$"),
              proto::kHeaderBody);
    std::string slow;
    std::thread asking([&] {
        slow = Exchange(service.LocalPort(),
                        "T517T01$02001:100001," + std::string(90, '1') + ",20240506000000,20240507000000$");
    });
    ASSERT_TRUE(WaitUntil([&] { return store.Held(); }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Exchange(service.LocalPort(), "T517T20$0$"),
                  std::string(proto::kHeaderVersion) + "Tollmere 1.1.6");
        EXPECT_EQ(Exchange(service.LocalPort(), "T517T03$1:Kelmar$").substr(0, 13), proto::kHeaderBody);
        // Other queries of the store too: it takes several readers at once.
        const std::string count =
            Exchange(service.LocalPort(),
                     "T517T21$02011:100001," + std::string(90, '0') + ",20240506000000,20240507000000$");
        EXPECT_NE(count.find("DataCount=\"1\""), std::string::npos) << count;
    }
    store.Release();
    asking.join();
    EXPECT_EQ(slow.substr(0, 13), proto::kHeaderBody);
    EXPECT_NE(slow.find("GSM_ID=\"100001\""), std::string::npos);
}

} // namespace
