// What the data service answers, apart from the network: the XML forms with the attributes the
// field mask selects, escaped; the refusals for a peer without a log-in, a store that fails,
// a range with too many records; the device names and types and the type definitions that the
// operator's files give.
#include "MemoryStore.h"

#include "centre/service/DataServiceAnswers.h"
#include "platform/system/System.h"
#include "shared/protocol/CentreRequests.h"
#include "shared/xml/XmlDocument.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using centre::DataServiceAnswers;
using centre::ServiceReply;
using centre::StoreError;
using centretest::MakeRecord;
using centretest::MemoryStore;
namespace proto = centreproto;

// Log-ins are held per peer address: SetUp logs this one in, so requests sent from it are
// admitted, while a test that needs a stranger sends from another address.
constexpr const char* kPeer = "10.0.0.1";
// A mask of full length that selects no field, for requests where the test looks at the header or
// the count and not at the record's fields. It has to stay as long as the masks made by Mask().
const std::string kZeros(90, '0');

// A mask selecting the positions given (0-5 the record's fields, then A00.., P00.., K00.., O00..).
std::string Mask(std::initializer_list<std::size_t> positions) {
    // 90 positions are 6 record fields, 29 analog, 17 pulse, 29 digital and 9 relay channels. The
    // groups therefore start at 0, 6, 35, 52 and 81: A01 is 6 + 1 = 7, P02 is 35 + 2 = 37, K01 is
    // 52 + 1 = 53 and O01 is 81 + 1 = 82.
    std::string mask(90, '0');
    // Positions are not checked against the mask's length, so a caller must stay below 90.
    for (std::size_t p : positions)
        mask[p] = '1';
    return mask;
}

// Builds the request for one logger's records. The range is given as fourteen digits without
// separators, while the stored records carry "2024-05-06 10:00:00"; the default runs from midnight
// to the next midnight.
std::string RecordsText(const std::string& id, const std::string& mask,
                        const std::string& from = "20240506000000",
                        const std::string& to = "20240507000000") {
    return "T517T01$02001:" + id + "," + mask + "," + from + "," + to + "$";
}

// Each test gets a fresh folder, store and answering object, with one account made and kPeer
// already logged in. Tests call Ask() with the request text and compare the reply's header and
// body, with no socket involved.
class Answers : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The account must exist before the log-in below. It is kept under m_folder, which is why
        // a second DataServiceAnswers on the same folder can accept the same name and password.
        ASSERT_TRUE(m_answers.Accounts().SetPassword("operator", "secret", error,
                                                     centre::AccountFile::kFewestIterations));
        ASSERT_EQ(Ask("T517T00$00:operator,secret$").header, proto::kHeaderBody);
    }
    ServiceReply Ask(const std::string& text, const std::string& peer = kPeer) {
        return m_answers.Answer(text, peer);
    }
    // Paths are relative to the test's folder, and a subfolder such as Types must exist
    // beforehand. A failed assertion here returns from this helper only; the calling test goes on
    // with its next line.
    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(plat::WriteFileAtomic(m_folder.File(name), bytes));
    }

    // The order of these three matters: m_answers is built from the store's address and the
    // folder's path, so both are declared before it and destroyed after it.
    TempFolder m_folder;
    MemoryStore m_store;
    DataServiceAnswers m_answers{&m_store, m_folder.Path()};
};

// Four records go in and two come out. The one at exactly 00:00:00 belongs to the range and comes
// first although it was added last, because the reply is ordered by time and not by insertion.
TEST_F(Answers, TheRecordsFormCarriesTheFieldsTheMaskSelects) {
    // The last argument marks the record's values, so the reply shows which record it came from:
    // number 1 gives A01="1.1" and P02="102", number 4 gives "4.1" and "402".
    m_store.Add(MakeRecord("000123", "2024-05-06 10:00:00", 1));
    m_store.Add(MakeRecord("000124", "2024-05-06 10:00:00", 2)); // another logger
    m_store.Add(MakeRecord("000123", "2024-05-07 00:00:01", 3)); // after the range
    m_store.Add(MakeRecord("000123", "2024-05-06 00:00:00", 4)); // its first second, and older
    // HEADER, GSM_ID, UPLOADTIME, A01, P02, K01, O01
    const ServiceReply reply = Ask(RecordsText("000123", Mask({0, 2, 4, 7, 37, 53, 82})));
    EXPECT_EQ(reply.header, proto::kHeaderBody);
    EXPECT_EQ(reply.body, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                          "<GSM_DATA>\r\n"
                          "<GSM_DATA HEADER=\"STA\" GSM_ID=\"000123\" UPLOADTIME=\"2024-05-06 00:00:00\" "
                          "A01=\"4.1\" P02=\"402\" K01=\"1\" O01=\"1\" />\r\n"
                          "<GSM_DATA HEADER=\"STA\" GSM_ID=\"000123\" UPLOADTIME=\"2024-05-06 10:00:00\" "
                          "A01=\"1.1\" P02=\"102\" K01=\"0\" O01=\"1\" />\r\n"
                          "</GSM_DATA>\r\n");
}

// Checks the escaping by a round trip: the reply is parsed again and the attribute must equal the
// original bytes. The value for A01 holds all five characters that XML has named references for.
TEST_F(Answers, ValuesAndNamesAreEscapedAndReadBackAsTheyWere) {
    centre::StoredRecord record = MakeRecord("000123", "2024-05-06 10:00:00");
    record.a[1] = "<1&\"2'>";
    record.voltage = "\xE9t\xE9"; // bytes of ISO-8859-1 stay as they are
    m_store.Add(record);
    Write("Devices.ini", "[000123]\r\nName=Pump \"A\" & <B>\r\nType=Kelmar\r\n");
    for (const auto& [text, attribute, expected] :
         {std::tuple{RecordsText("000123", Mask({3, 7})), "A01", record.a[1]},
          std::tuple{RecordsText("000123", Mask({3, 7})), "VOLTAGE", record.voltage},
          std::tuple{std::string(proto::kDeviceListRequest), "GSM_NAME", std::string("Pump \"A\" & <B>")}}) {
        const ServiceReply reply = Ask(text);
        ASSERT_EQ(reply.header, proto::kHeaderBody);
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetText(reply.body));
        // The root and its children share the name GSM_DATA, so the first find lands on the root
        // and only the one after EnterElement() reaches a record.
        ASSERT_TRUE(doc.FindElement("GSM_DATA") && doc.EnterElement() && doc.FindElement("GSM_DATA"));
        EXPECT_EQ(doc.GetAttribute(attribute), expected);
    }
}

TEST_F(Answers, TheCountTellsTheRecordsOfTheRange) {
    // One record a minute from 10:00:00 to 10:24:00; the leading zero keeps the texts at a fixed
    // width.
    for (int minute = 0; minute < 25; ++minute)
        m_store.Add(MakeRecord("000123", "2024-05-06 10:" + std::string(minute < 10 ? "0" : "") +
                                             std::to_string(minute) + ":00"));
    // Both ends count: 10:05:00 to 10:19:00 holds 19 - 5 + 1 = 15 records.
    const std::string range = ",20240506100500,20240506101900$";
    ServiceReply reply = Ask("T517T21$02011:000123," + kZeros + range);
    EXPECT_EQ(reply.header, proto::kHeaderBody);
    EXPECT_NE(reply.body.find("<GSM_DATA DataCount=\"15\" />"), std::string::npos) << reply.body;
    // The centre takes no SMS uploads: it holds none.
    reply = Ask("T517T21$12011:000123," + kZeros + range);
    EXPECT_NE(reply.body.find("DataCount=\"0\""), std::string::npos) << reply.body;
    // A logger the store does not know is no error; it is answered with a count of zero.
    reply = Ask("T517T21$02011:999999," + kZeros + range);
    EXPECT_NE(reply.body.find("DataCount=\"0\""), std::string::npos) << reply.body;
}

// Pins the limit from both sides: exactly kMostRecords is answered in full, one more is refused
// with no body, whether the extra record belongs to the same logger or to a second one.
TEST_F(Answers, ARangeWithMoreRecordsThanAReplyCarriesIsRefused) {
    const std::size_t most = DataServiceAnswers::kMostRecords;
    for (std::size_t i = 0; i < most + 1; ++i) {
        char time[32];
        // Spreads the records one second apart from midnight: i = 3725 becomes 01:02:05. The last
        // one goes to "other", so "full" holds exactly the limit.
        std::snprintf(time, sizeof time, "2024-05-06 %02zu:%02zu:%02zu", i / 3600, i / 60 % 60, i % 60);
        m_store.Add(MakeRecord(i < most ? "full" : "other", time));
    }
    const std::string mask = Mask({0, 2, 4});
    ServiceReply reply = Ask(RecordsText("full", mask));
    EXPECT_EQ(reply.header, proto::kHeaderBody);
    // Each record takes one line; the other three are the XML declaration and the opening and
    // closing root tags.
    EXPECT_EQ(std::count(reply.body.begin(), reply.body.end(), '\n'), static_cast<long>(most + 3));
    // One more, across two loggers of the history view's request, is too many.
    reply = Ask("T517T21$02031:full|other," + mask + ",20240506000000,20240507000000$");
    EXPECT_EQ(reply.header, proto::kReplyValueError);
    EXPECT_TRUE(reply.body.empty());
    m_store.Add(MakeRecord("full", "2024-05-06 23:00:00"));
    EXPECT_EQ(Ask(RecordsText("full", mask)).header, proto::kReplyValueError);
}

// Logger "a" is asked for twice but its records come once. Its 11:00 record stands before the
// 10:00 record of "b", so time orders the records within a logger and not across loggers.
TEST_F(Answers, TheHistoryViewsValuesComeLoggerByLoggerInTheRecordsForm) {
    m_store.Add(MakeRecord("b", "2024-05-06 10:00:00", 1));
    m_store.Add(MakeRecord("a", "2024-05-06 11:00:00", 2));
    m_store.Add(MakeRecord("a", "2024-05-06 09:00:00", 3));
    const ServiceReply reply = Ask("T517T21$02031:a|b|a," + Mask({2, 7}) + ",20240506000000,20240507000000$");
    ASSERT_EQ(reply.header, proto::kHeaderBody);
    EXPECT_EQ(reply.body, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<GSM_DATA>\r\n"
                          "<GSM_DATA GSM_ID=\"a\" A01=\"3.1\" />\r\n"
                          "<GSM_DATA GSM_ID=\"a\" A01=\"2.1\" />\r\n"
                          "<GSM_DATA GSM_ID=\"b\" A01=\"1.1\" />\r\n"
                          "</GSM_DATA>\r\n");
}

TEST_F(Answers, TheLatestValuesNameOnlyTheChannelsThatHaveOne) {
    centre::StoredRecord older = MakeRecord("a", "2024-05-06 09:00:00", 1);
    centre::StoredRecord newer = MakeRecord("a", "2024-05-06 10:00:00", 2);
    // Clears the channels that MakeRecord filled. The reply then has no A01 for "a" although the
    // older record holds one: the values come from the newest record alone and gaps are not filled
    // from earlier ones.
    newer.a = {};
    newer.a[0] = "7";
    newer.a[3] = "99999"; // no value
    newer.a[28] = "-1.5";
    m_store.Add(older);
    m_store.Add(newer);
    m_store.Add(MakeRecord("b", "2024-05-05 08:00:00", 3));
    const std::string a =
        "<GSM_DATA GSM_ID=\"a\" UPLOADTIME=\"2024-05-06 10:00:00\" A00=\"7\" A28=\"-1.5\" />\r\n";
    const std::string b =
        "<GSM_DATA GSM_ID=\"b\" UPLOADTIME=\"2024-05-05 08:00:00\" A01=\"3.1\" A02=\"3.2\" "
        "A03=\"3.3\" A04=\"3.4\" A05=\"3.5\" A06=\"3.6\" A07=\"3.7\" A08=\"3.8\" A09=\"3.9\" "
        "A10=\"3.10\" A11=\"3.11\" />\r\n";
    const std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<GSM_DATA>\r\n";
    // With names given, the reply keeps the order of the request, and the unknown "nobody" is left
    // out without an error.
    EXPECT_EQ(Ask("T517T21$02021:b|nobody|a$").body, head + b + a + "</GSM_DATA>\r\n");
    EXPECT_EQ(Ask("T517T21$02021:$").body, head + a + b + "</GSM_DATA>\r\n") << "every logger, by ID";
    // With 1 in place of the leading 0 the request asks for SMS uploads, so the list is empty but
    // still a complete document.
    EXPECT_EQ(Ask("T517T21$12021:$").body, head + "</GSM_DATA>\r\n");
}

// The store decides which loggers are listed and the file only describes them: 000999 has a
// section but no records and does not appear. 000124 has no name and gets its ID; 000125 has no
// section and gets its ID and the type Kelmar.
TEST_F(Answers, TheDeviceListNamesEachLoggerFromTheOperatorsFileOrByItsId) {
    for (const char* id : {"000125", "000123", "000124"})
        m_store.Add(MakeRecord(id, "2024-05-06 10:00:00"));
    Write("Devices.ini",
          "[000123]\nName=Boiler house\nType=Fenwit\n[000124]\nType=Kelmar-2\n[000999]\nName=x\n");
    const ServiceReply reply = Ask(std::string(proto::kDeviceListRequest));
    ASSERT_EQ(reply.header, proto::kHeaderBody);
    EXPECT_EQ(reply.body, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<GSM_DATA>\r\n"
                          "<GSM_DATA GSM_ID=\"000123\" GSM_NAME=\"Boiler house\" GSM_TYPE=\"Fenwit\" />\r\n"
                          "<GSM_DATA GSM_ID=\"000124\" GSM_NAME=\"000124\" GSM_TYPE=\"Kelmar-2\" />\r\n"
                          "<GSM_DATA GSM_ID=\"000125\" GSM_NAME=\"000125\" GSM_TYPE=\"Kelmar\" />\r\n"
                          "</GSM_DATA>\r\n");
}

TEST_F(Answers, ATypeDefinitionIsTheOperatorsFileOrTheBuiltInDefault) {
    // Nothing has been written under Types yet, so this answer can only be the built-in
    // definition.
    ServiceReply reply = Ask("T517T03$1:Kelmar$");
    ASSERT_EQ(reply.header, proto::kHeaderBody);
    EXPECT_EQ(reply.body, centre::DeviceCatalogue::DefaultTypeDefinition());

    ASSERT_TRUE(plat::CreateDirectory(m_folder.File("Types")));
    // The same text is saved under two names. Its DeviceName is Fenwit, yet it is also returned
    // for Kelmar: the file's name picks the definition and the bytes are sent unchanged.
    const std::string own =
        "<?xml version=\"1.0\"?>\r\n<HEALTHCHECK><DeviceEnable><Type DeviceName=\"Fenwit\" "
        "A01=\"1\" /></DeviceEnable></HEALTHCHECK>\r\n";
    Write("Types/Fenwit.xml", own);
    Write("Types/Kelmar.xml", own);
    EXPECT_EQ(Ask("T517T03$1:Fenwit$").body, own);
    EXPECT_EQ(Ask("T517T03$1:Kelmar$").body, own) << "the operator's file stands before the built-in one";

    Write("Types/Broken.xml", "not a definition");
    // This file lies one folder above Types, so "../secret" below leads to a file that exists, and
    // following that path would give a body instead of a refusal.
    Write("secret.xml", "<HEALTHCHECK/>");
    // Two kinds of refusal: a name that gives no definition is a value error, while a file that is
    // there but cannot be used as a definition is an unknown error.
    const std::pair<const char*, std::string_view> refused[] = {
        {"T517T03$1:Unknown$", proto::kReplyValueError},
        {"T517T03$1:../secret$", proto::kReplyValueError},
        {"T517T03$1:/etc/passwd$", proto::kReplyValueError},
        {"T517T03$1:..$", proto::kReplyValueError},
        {"T517T03$1:Broken$", proto::kReplyUnknownError},
    };
    for (const auto& [text, header] : refused) {
        reply = Ask(text);
        EXPECT_EQ(reply.header, header) << text;
        EXPECT_TRUE(reply.body.empty()) << text;
    }
}

TEST_F(Answers, TheDefaultTypeIsInstalledWithoutOverwritingTheOperators) {
    centre::DeviceCatalogue& catalogue = m_answers.Catalogue();
    // Creates the Types folder as well as the file; the Write() further down relies on that.
    ASSERT_TRUE(catalogue.InstallDefaultType());
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(m_folder.File("Types/Kelmar.xml"), bytes));
    EXPECT_EQ(bytes, centre::DeviceCatalogue::DefaultTypeDefinition());
    Write("Types/Kelmar.xml", "<HEALTHCHECK/>");
    // A file already in place counts as success, so the call can be repeated; the bytes read next
    // show it was left alone.
    ASSERT_TRUE(catalogue.InstallDefaultType());
    ASSERT_TRUE(plat::ReadFile(m_folder.File("Types/Kelmar.xml"), bytes));
    EXPECT_EQ(bytes, "<HEALTHCHECK/>");
}

TEST_F(Answers, OnlyTheVersionAndTheLogInNeedNoLogIn) {
    m_store.Add(MakeRecord("000123", "2024-05-06 10:00:00"));
    const std::string other = "10.0.0.2";
    EXPECT_EQ(Ask("T517T20$0$", other).header, proto::kHeaderVersion);
    EXPECT_EQ(Ask("T517T20$0$", other).body, DataServiceAnswers::kVersion);
    for (const std::string& text :
         {std::string(proto::kDeviceListRequest), std::string("T517T03$1:Kelmar$"),
          RecordsText("000123", kZeros), "T517T21$02011:000123," + kZeros + ",20240506000000,20240507000000$",
          std::string("T517T21$02021:$"),
          "T517T21$02031:000123," + kZeros + ",20240506000000,20240507000000$"}) {
        // The same text goes out from both addresses, so the differing replies can only come from
        // the log-in and not from a fault in the request.
        const ServiceReply refused = Ask(text, other);
        EXPECT_EQ(refused.header, proto::kReplyNotLoggedIn) << text;
        EXPECT_TRUE(refused.body.empty());
        EXPECT_EQ(Ask(text).header, proto::kHeaderBody) << text;
    }
    // A wrong password admits nobody; a log-out with the right one ends the admission.
    EXPECT_EQ(Ask("T517T00$00:operator,wrong$", other).header, proto::kReplyNotLoggedIn);
    EXPECT_EQ(Ask("T517T00$00:nobody,secret$", other).header, proto::kReplyNotLoggedIn);
    // Shows that the two failed log-ins before it left this peer without admission.
    EXPECT_EQ(Ask("T517T21$02021:$", other).header, proto::kReplyNotLoggedIn);
    EXPECT_EQ(Ask("T517T00$01:operator,wrong$").header, proto::kReplyNotLoggedIn);
    EXPECT_EQ(Ask("T517T21$02021:$").header, proto::kHeaderBody) << "a refused log-out changes nothing";
    // The digit pair after "$" tells the two apart: 00 logs in, 01 logs out. Both need the right
    // password.
    EXPECT_EQ(Ask("T517T00$01:operator,secret$").header, proto::kHeaderBody);
    EXPECT_EQ(Ask("T517T21$02021:$").header, proto::kReplyNotLoggedIn);
}

// Runs on a clock the test moves by hand. The lambda reads the local variable by reference, so
// each addition to it is seen by the next request, and no request may follow once the test body
// has ended.
TEST_F(Answers, TheAdmissionEndsAfterItsIdleTime) {
    auto now = centre::Admissions::Clock::now();
    m_answers.SetClock([&] { return now; });
    // SetUp logged in by the real clock; logging in again starts the admission at the test's own
    // time.
    ASSERT_EQ(Ask("T517T00$00:operator,secret$").header, proto::kHeaderBody);
    // The idle time is set after the log-in and still applies to that admission.
    m_answers.Admitted().SetIdle(std::chrono::minutes(10));
    now += std::chrono::minutes(9);
    EXPECT_EQ(Ask("T517T21$02021:$").header, proto::kHeaderBody);
    // 18 minutes after the log-in but 9 after the last request, so the peer is still admitted.
    now += std::chrono::minutes(9);
    EXPECT_EQ(Ask("T517T21$02021:$").header, proto::kHeaderBody) << "each request starts the idle time again";
    // Exactly the idle time has passed, and that is already too long: an admission lasts for less
    // than ten minutes without a request.
    now += std::chrono::minutes(10);
    EXPECT_EQ(Ask("T517T21$02021:$").header, proto::kReplyNotLoggedIn);
}

TEST_F(Answers, AStoreThatFailsGivesTheErrorOfItsClass) {
    m_store.Add(MakeRecord("000123", "2024-05-06 10:00:00"));
    // The request kinds that read the store, with the latest values asked for both as every logger
    // and by name.
    const std::string requests[] = {std::string(proto::kDeviceListRequest),
                                    RecordsText("000123", kZeros),
                                    "T517T21$02011:000123," + kZeros + ",20240506000000,20240507000000$",
                                    "T517T21$02021:$",
                                    "T517T21$02021:000123$",
                                    "T517T21$02031:000123," + kZeros + ",20240506000000,20240507000000$"};
    for (const auto& [error, header] : {std::pair{StoreError::Connection, proto::kReplyConnectionError},
                                        std::pair{StoreError::Table, proto::kReplyTableError},
                                        std::pair{StoreError::Operation, proto::kReplyDatabaseError}}) {
        // The failure stays set until Fail() is called again, so one call covers the whole inner
        // loop.
        m_store.Fail(error);
        for (const std::string& text : requests) {
            const ServiceReply reply = Ask(text);
            EXPECT_EQ(reply.header, header) << text;
            EXPECT_TRUE(reply.body.empty());
        }
    }
    // Without a store at all, as when none could be opened.
    DataServiceAnswers bare(nullptr, m_folder.Path());
    // Admissions belong to the answering object, so this one needs its own log-in. The account
    // comes from the shared folder, and logging in works without a store.
    ASSERT_EQ(bare.Answer("T517T00$00:operator,secret$", kPeer).header, proto::kHeaderBody);
    for (const std::string& text : requests)
        EXPECT_EQ(bare.Answer(text, kPeer).header, proto::kReplyConnectionError) << text;
    EXPECT_EQ(bare.Answer("T517T03$1:Kelmar$", kPeer).header, proto::kHeaderBody) << "types need no store";
    // A store that opens later serves from then on.
    m_store.Fail(StoreError::None);
    // The store must have stopped failing before this. The log-in made without a store stays
    // valid, so the requests follow directly.
    bare.SetStore(&m_store);
    for (const std::string& text : requests)
        EXPECT_EQ(bare.Answer(text, kPeer).header, proto::kHeaderBody) << text;
}

TEST_F(Answers, TextsThatAreNoRequestGetTheirRefusal) {
    // A text whose command is not known is a command error; a known command with arguments that do
    // not parse is a value error. An empty ID between two bars is refused, although a wholly empty
    // list means every logger.
    for (const auto& [text, header] :
         {std::pair{"T517T99$0$", proto::kReplyCommandError}, std::pair{"hello", proto::kReplyCommandError},
          std::pair{"T517T20$x$", proto::kReplyValueError},
          std::pair{"T517T21$02021:a||b$", proto::kReplyValueError}}) {
        const ServiceReply reply = Ask(text);
        EXPECT_EQ(reply.header, header) << text;
        EXPECT_TRUE(reply.body.empty());
    }
}

} // namespace
