// What the data service answers to each request, apart from the network: the log-in and its
// admission of the peer's address, the version, and the device list, type definitions,
// counts, records and latest values from the store and the operator's files. Every reply is a
// 13-character header, written on its own, and for most requests a body: the XML forms the
// client reads. A refusal is the header alone. Any thread, several at once, as the store is.
#pragma once

#include "centre/service/AccountFile.h"
#include "centre/service/Admissions.h"
#include "centre/service/CentreRequest.h"
#include "centre/service/DeviceCatalogue.h"
#include "centre/store/RecordStore.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace centre {

struct ServiceReply {
    std::string header;
    std::string body;
};

class DataServiceAnswers {
public:
    // `store` may be null (no store could be opened): its requests then get the connection error.
    DataServiceAnswers(RecordStore* store, const std::string& folder);
    // A store opened later, or none (any time; the store outlives every request that uses it).
    void SetStore(RecordStore* store) { m_store = store; }

    // The reply to one whole request text from `peer` (a dotted address).
    ServiceReply Answer(const std::string& text, const std::string& peer);
    ServiceReply Answer(const CentreRequest& request, const std::string& peer);
    static ServiceReply Refusal(RequestFault fault);

    // Log-ins, log-outs and refused log-ins, one line each; called on the answering thread.
    void SetOnEvent(std::function<void(const std::string&)> onEvent) { m_onEvent = std::move(onEvent); }
    void SetClock(std::function<Admissions::Clock::time_point()> clock) { m_clock = std::move(clock); }

    AccountFile& Accounts() { return m_accounts; }
    Admissions& Admitted() { return m_admissions; }
    DeviceCatalogue& Catalogue() { return m_catalogue; }

    // The most records one reply carries: a records or history request that would bring more
    // is refused with the value error (the record list page asks for fewer than 2,000).
    static constexpr std::size_t kMostRecords = 2000;
    // The most a reply may bring, as the client takes it.
    static constexpr std::size_t kLargestReply = 8u << 20;
    static constexpr const char* kVersion = "Tollmere 1.1.6";

private:
    ServiceReply LogIn(const CentreRequest& request, const std::string& peer);
    ServiceReply LogOut(const CentreRequest& request, const std::string& peer);
    ServiceReply DeviceList();
    ServiceReply TypeDefinition(const std::string& type);
    ServiceReply Count(const CentreRequest& request);
    ServiceReply Records(const CentreRequest& request);
    ServiceReply Latest(const CentreRequest& request);
    void Event(const std::string& line) const;
    Admissions::Clock::time_point Now() const { return m_clock(); }

    std::atomic<RecordStore*> m_store;
    AccountFile m_accounts;
    Admissions m_admissions;
    DeviceCatalogue m_catalogue;
    std::function<void(const std::string&)> m_onEvent;
    std::function<Admissions::Clock::time_point()> m_clock;
};

} // namespace centre
