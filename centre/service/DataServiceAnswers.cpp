/*
 * Turns one request into one reply. The text is parsed first; version, log-in and log-out are then
 * answered for any peer, while the remaining kinds must pass the admission check on the peer's
 * address. Their handlers load the store pointer once, query the store or the catalogue, and
 * mostly build the body with ReplyXml and hand it to Xml(), which bounds its size. A failure on
 * the way ends the request with a reply that is a header and no body.
 */
#include "centre/service/DataServiceAnswers.h"

#include "centre/service/ReplyXml.h"
#include "platform/system/System.h"
#include "shared/protocol/CentreRequests.h"

#include <cstdio>
#include <set>
#include <unordered_map>

namespace centre {

namespace {

using centreproto::kHeaderBody;

ServiceReply Header(std::string_view header) {
    return ServiceReply{std::string(header), std::string()};
}

// Call it only with a failed status: an error that is neither of the connection nor of a table
// becomes the database error.
ServiceReply StoreFailure(const StoreStatus& status) {
    switch (status.error) {
    case StoreError::Connection:
        return Header(centreproto::kReplyConnectionError);
    case StoreError::Table:
        return Header(centreproto::kReplyTableError);
    default:
        return Header(centreproto::kReplyDatabaseError);
    }
}

// The size is checked once the body is whole; a body of exactly kLargestReply (8,388,608 bytes)
// still goes out, one byte more is refused.
ServiceReply Xml(std::string body) {
    if (body.size() > DataServiceAnswers::kLargestReply)
        return Header(centreproto::kReplyValueError);
    return ServiceReply{std::string(kHeaderBody), std::move(body)};
}

// A text from outside as a status line may show it.
std::string Printable(const std::string& text) {
    // Cut to 64 bytes, and whatever is not printable ASCII becomes '?', so a line break in a user
    // name cannot split the status line: "a\nb" is shown as "a?b".
    std::string shown;
    for (char c : text.substr(0, 64))
        shown += c >= ' ' && c < 0x7F ? c : '?';
    return shown;
}

// The attributes of the records form, in the order of the field mask.
struct Field {
    std::string name;
    // Returns a reference into the record, so the result lasts no longer than the record does.
    const std::string& (*value)(const StoredRecord&, std::size_t);
    // Passed back to value() to pick the array element; the six named fields ignore it.
    std::size_t index;
};

// Built on first use and shared by all threads afterwards. The order is the protocol of the mask,
// so an entry moved or inserted shifts every later one: the named fields are positions 0 to 5, A00
// is 6, P00 is 35, K00 is 52, O00 is 81 and O08, the last, is 89.
const std::vector<Field>& RecordFields() {
    static const std::vector<Field> fields = [] {
        std::vector<Field> list = {
            {"HEADER", [](const StoredRecord& r, std::size_t) -> const std::string& { return r.header; }, 0},
            {"CLIENTCODE",
             [](const StoredRecord& r, std::size_t) -> const std::string& { return r.clientCode; }, 0},
            {"GSM_ID", [](const StoredRecord& r, std::size_t) -> const std::string& { return r.deviceId; },
             0},
            {"VOLTAGE", [](const StoredRecord& r, std::size_t) -> const std::string& { return r.voltage; },
             0},
            {"UPLOADTIME",
             [](const StoredRecord& r, std::size_t) -> const std::string& { return r.uploadTime; }, 0},
            {"ARRIVALTIME",
             [](const StoredRecord& r, std::size_t) -> const std::string& { return r.arrivalTime; }, 0},
        };
        auto add = [&](char letter, std::size_t count,
                       const std::string& (*value)(const StoredRecord&, std::size_t)) {
            for (std::size_t n = 0; n < count; ++n) {
                char name[8];
                std::snprintf(name, sizeof name, "%c%02zu", letter, n);
                list.push_back({name, value, n});
            }
        };
        add('A', 29, [](const StoredRecord& r, std::size_t n) -> const std::string& { return r.a[n]; });
        add('P', 17, [](const StoredRecord& r, std::size_t n) -> const std::string& { return r.p[n]; });
        add('K', 29, [](const StoredRecord& r, std::size_t n) -> const std::string& { return r.k[n]; });
        add('O', 9, [](const StoredRecord& r, std::size_t n) -> const std::string& { return r.o[n]; });
        return list;
    }();
    return fields;
}

// Writes one element for a record, even if the mask selects nothing. Positions past the end of a
// short mask count as not selected and surplus mask characters are ignored: "0010001" gives GSM_ID
// and A00.
void AddRecord(ReplyXml& xml, const StoredRecord& record, const std::string& mask) {
    const std::vector<Field>& fields = RecordFields();
    xml.Open();
    for (std::size_t i = 0; i < fields.size() && i < mask.size(); ++i)
        if (mask[i] == '1')
            xml.Attribute(fields[i].name, fields[i].value(record, fields[i].index));
    xml.Close();
}

// The IDs in the order asked, each once.
std::vector<std::string> Distinct(const std::vector<std::string>& ids) {
    std::vector<std::string> distinct;
    // The set only remembers what has been seen, as it would sort the IDs; the vector keeps their
    // order: 7, 3, 7 becomes 7, 3.
    std::set<std::string> seen;
    for (const std::string& id : ids)
        if (seen.insert(id).second)
            distinct.push_back(id);
    return distinct;
}

} // namespace

DataServiceAnswers::DataServiceAnswers(RecordStore* store, const std::string& folder)
    : m_store(store), m_accounts(plat::JoinPath(folder, "Accounts.txt")), m_catalogue(folder),
      m_clock([] { return Admissions::Clock::now(); }) {}

// Without a listener the line is dropped.
void DataServiceAnswers::Event(const std::string& line) const {
    if (m_onEvent)
        m_onEvent(line);
}

ServiceReply DataServiceAnswers::Refusal(RequestFault fault) {
    return Header(fault == RequestFault::BadValue ? centreproto::kReplyValueError
                                                  : centreproto::kReplyCommandError);
}

// A fault in the text is answered before the admission is looked at, so a peer that has not logged
// in also gets the command or value error for a malformed request.
ServiceReply DataServiceAnswers::Answer(const std::string& text, const std::string& peer) {
    CentreRequest request;
    const RequestFault fault = ParseCentreRequest(text, request);
    if (fault != RequestFault::None)
        return Refusal(fault);
    return Answer(request, peer);
}

ServiceReply DataServiceAnswers::Answer(const CentreRequest& request, const std::string& peer) {
    switch (request.kind) {
    case RequestKind::Version:
        return ServiceReply{std::string(centreproto::kHeaderVersion), kVersion};
    case RequestKind::LogIn:
        return LogIn(request, peer);
    case RequestKind::LogOut:
        return LogOut(request, peer);
    default:
        break;
    }
    // The one gate for all requests below; a kind that must work without a log-in belongs in the
    // switch above.
    if (!m_admissions.Touch(peer, Now()))
        return Header(centreproto::kReplyNotLoggedIn);
    switch (request.kind) {
    case RequestKind::DeviceList:
        return DeviceList();
    case RequestKind::TypeDefinition:
        return TypeDefinition(request.typeName);
    case RequestKind::Count:
        return Count(request);
    case RequestKind::Latest:
        return Latest(request);
    // Kinds not named here share the records form.
    default:
        return Records(request);
    }
}

ServiceReply DataServiceAnswers::LogIn(const CentreRequest& request, const std::string& peer) {
    if (!m_accounts.Verify(request.user, request.password)) {
        Event("data service: log-in of \"" + Printable(request.user) + "\" from " + peer + " refused");
        return Header(centreproto::kReplyNotLoggedIn);
    }
    // The admission belongs to the peer's address, so later requests from it carry no user or
    // password to this check.
    m_admissions.Admit(peer, request.user, Now());
    Event("data service: " + peer + " logged in as \"" + request.user + "\"");
    return Header(kHeaderBody);
}

ServiceReply DataServiceAnswers::LogOut(const CentreRequest& request, const std::string& peer) {
    // The account is verified again; a log-out that fails here leaves the admission as it was.
    if (!m_accounts.Verify(request.user, request.password)) {
        Event("data service: log-out of \"" + Printable(request.user) + "\" from " + peer + " refused");
        return Header(centreproto::kReplyNotLoggedIn);
    }
    m_admissions.Revoke(peer);
    Event("data service: " + peer + " logged out");
    return Header(kHeaderBody);
}

ServiceReply DataServiceAnswers::DeviceList() {
    // Loaded once into a local: SetStore may change the member at any time, and a second load
    // after the null check could give another value.
    RecordStore* const store = m_store.load();
    std::vector<StoredDevice> devices;
    if (!store)
        return Header(centreproto::kReplyConnectionError);
    if (const StoreStatus status = store->Devices(devices); !status)
        return StoreFailure(status);
    std::vector<std::string> ids;
    for (const StoredDevice& device : devices)
        ids.push_back(device.deviceId);
    // Describe gives one entry for each ID in the same order, which lets the loop below pair
    // ids[i] with described[i].
    const std::vector<DeviceCatalogue::Device> described = m_catalogue.Describe(ids);
    ReplyXml xml;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        xml.Open();
        xml.Attribute("GSM_ID", ids[i]);
        xml.Attribute("GSM_NAME", described[i].name);
        xml.Attribute("GSM_TYPE", described[i].type);
        xml.Close();
    }
    return Xml(xml.Finish());
}

ServiceReply DataServiceAnswers::TypeDefinition(const std::string& type) {
    std::string bytes;
    switch (m_catalogue.TypeDefinition(type, bytes)) {
    case DeviceCatalogue::Definition::Found:
        // The definition goes out byte for byte and skips Xml(); the catalogue has already bounded
        // its size.
        return ServiceReply{std::string(kHeaderBody), std::move(bytes)};
    case DeviceCatalogue::Definition::Broken:
        Event("data service: the type file of \"" + Printable(type) + "\" is no type definition");
        return Header(centreproto::kReplyUnknownError);
    default:
        return Header(centreproto::kReplyValueError);
    }
}

ServiceReply DataServiceAnswers::Count(const CentreRequest& request) {
    RecordStore* const store = m_store.load();
    // Stays 0 for a protocol other than 0, which is then answered even when there is no store.
    int64_t count = 0;
    if (request.protocol == 0) { // the centre takes no SMS uploads: it holds none of them
        if (!store)
            return Header(centreproto::kReplyConnectionError);
        // Counts for the first ID alone, and front() needs the request to hold at least one.
        const StoreStatus status = store->Count(request.deviceIds.front(), request.from, request.to, count);
        if (!status)
            return StoreFailure(status);
    }
    ReplyXml xml;
    xml.Open();
    xml.Attribute("DataCount", std::to_string(count));
    xml.Close();
    return Xml(xml.Finish());
}

ServiceReply DataServiceAnswers::Records(const CentreRequest& request) {
    RecordStore* const store = m_store.load();
    ReplyXml xml;
    // Records taken so far over all IDs, as the limit is for the reply and not for each device. It
    // never exceeds kMostRecords when a query starts, so the subtraction below cannot wrap. After
    // 1,500 records the next device is asked for 501; if all 501 come, the total is 2,001 and the
    // request is refused.
    std::size_t total = 0;
    if (request.protocol == 0) {
        if (!store)
            return Header(centreproto::kReplyConnectionError);
        std::vector<StoredRecord> records;
        for (const std::string& id : Distinct(request.deviceIds)) {
            // Emptied for each device, so that size() counts this device's records only.
            records.clear();
            // One more than may be sent, to tell a range that holds too many.
            const StoreStatus status =
                store->Records(id, request.from, request.to, kMostRecords - total + 1, records);
            if (!status)
                return StoreFailure(status);
            total += records.size();
            // Refuses the whole reply, dropping elements already written, so the client never
            // takes a cut list for a complete one.
            if (total > kMostRecords)
                return Header(centreproto::kReplyValueError);
            for (const StoredRecord& record : records)
                AddRecord(xml, record, request.mask);
        }
    }
    return Xml(xml.Finish());
}

ServiceReply DataServiceAnswers::Latest(const CentreRequest& request) {
    RecordStore* const store = m_store.load();
    ReplyXml xml;
    if (request.protocol == 0) {
        if (!store)
            return Header(centreproto::kReplyConnectionError);
        std::vector<std::string> ids = Distinct(request.deviceIds);
        // No IDs in the request means every device the store lists.
        if (ids.empty()) {
            std::vector<StoredDevice> devices;
            if (const StoreStatus status = store->Devices(devices); !status)
                return StoreFailure(status);
            for (const StoredDevice& device : devices)
                ids.push_back(device.deviceId);
        }
        std::vector<StoredRecord> records;
        if (const StoreStatus status = store->Latest(ids, records); !status)
            return StoreFailure(status);
        // Points into `records`, which must not change while the map is in use. Should a device
        // come twice, emplace keeps its first record.
        std::unordered_map<std::string, const StoredRecord*> byId;
        for (const StoredRecord& record : records)
            byId.emplace(record.deviceId, &record);
        // Walking the IDs rather than the records gives the reply the order asked for, whatever
        // order the store returned.
        for (const std::string& id : ids) {
            const auto it = byId.find(id);
            // A device without a record is left out of the reply and is no error.
            if (it == byId.end())
                continue;
            const StoredRecord& record = *it->second;
            xml.Open();
            xml.Attribute("GSM_ID", record.deviceId);
            xml.Attribute("UPLOADTIME", record.uploadTime);
            // Only the channels that have a value: an empty one, or "99999", has none.
            for (std::size_t n = 0; n < record.a.size(); ++n)
                if (!record.a[n].empty() && record.a[n] != "99999") {
                    char name[8];
                    std::snprintf(name, sizeof name, "A%02zu", n);
                    xml.Attribute(name, record.a[n]);
                }
            xml.Close();
        }
    }
    // For a protocol other than 0 the document is finished without any device element.
    return Xml(xml.Finish());
}

} // namespace centre
