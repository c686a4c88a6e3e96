// The data centre as one piece, which the window shows and the headless service runs: the
// listener with its daily log, the store filled from that log, and the data service. The
// window is one view of it, not its owner.
#pragma once

#include "centre/listen/CentreListener.h"
#include "centre/service/DataService.h"
#include "centre/store/LazyStore.h"
#include "centre/store/StoreFeeder.h"
#include "centre/window/CentreSettings.h"
#include "platform/ui/WorkerSet.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace centre {

class DataCentre {
public:
    DataCentre();
    ~DataCentre();
    DataCentre(const DataCentre&) = delete;
    DataCentre& operator=(const DataCentre&) = delete;

    CentreListener& Listener() { return m_listener; }
    const CentreListener& Listener() const { return m_listener; }

    // The daily log's folder, for the listener and the store alike (any time).
    void SetLogFolder(const std::string& folder);

    // Opens the store that the settings name, for the log folder in force, and starts filling
    // it from the log (what the log held before is caught up first). False when it cannot be
    // opened now: StoreError() says why, and it is tried again meanwhile, so the frames logged
    // until it opens are stored then. A centre whose settings name no store ("none") has none.
    bool OpenStore(const CentreSettings& settings);
    RecordStore* Store() { return m_store.get(); }
    bool HasStore() const { return m_store != nullptr; }
    std::string StoreError() const { return m_store ? m_store->LastFailure().text : std::string(); }
    std::string StoreDescription() const { return m_store ? m_store->Describe() : std::string(); }
    FeederHealth StoreHealth() const;
    // Waits until the store holds what the log holds now; false after `ms` (or without a store).
    bool WaitStored(int ms);

    // The data service on `port` (from the settings' DataPort or --data-port), with the accounts,
    // Devices.ini and Types/ of `folder`, answering from the store (while it is not open: the
    // database errors). Its log-ins and refusals go to `onEvent`, on its own threads.
    bool StartDataService(uint16_t port, const std::string& folder, std::string& why,
                          std::function<void(const std::string&)> onEvent = {});
    DataService* Service() { return m_dataService.get(); }
    // Tests: the data service binds the loopback address only.
    void SetDataServiceBindAddress(const std::string& address) { m_dataBindAddress = address; }
    bool DataServiceRunning() const { return m_dataPort != 0; }
    uint16_t DataPort() const { return m_dataPort; }

    // The store's and the data service's state in one line, for the window and the status lines.
    std::string StatusText() const;

    // Ends every connection, writes what waits for the log, stores what the log holds and stops.
    void Shutdown();

private:
    CentreListener m_listener;
    std::unique_ptr<LazyStore> m_store;
    std::unique_ptr<StoreFeeder> m_feeder;
    std::atomic<StoreFeeder*> m_poked{nullptr}; // the log writer's threads tell it
    WorkerSet m_feederThread;
    std::unique_ptr<DataService> m_dataService; // asks m_store: declared after it, ended before it
    std::string m_dataBindAddress;
    uint16_t m_dataPort = 0;
    bool m_shutDown = false;
};

} // namespace centre
