#include "centre/window/DataCentre.h"

#include "centre/store/StoreOpening.h"

namespace centre {

DataCentre::DataCentre() {
    m_listener.SetOnLogWritten([this] {
        if (StoreFeeder* feeder = m_poked.load())
            feeder->Poke();
    });
}

DataCentre::~DataCentre() {
    Shutdown();
}

void DataCentre::SetLogFolder(const std::string& folder) {
    m_listener.SetLogFolder(folder);
    if (m_feeder)
        m_feeder->SetFolder(folder);
}

bool DataCentre::OpenStore(const CentreSettings& settings) {
    if (m_store)
        return m_store->IsOpen();
    if (settings.database == kNoStore)
        return true; // the operator keeps the daily logs only
    const std::string folder =
        m_listener.LogFolder().empty() ? settings.LogFolderInForce() : m_listener.LogFolder();
    m_store = std::make_unique<LazyStore>(
        [database = settings.database, password = settings.password, folder](StoreStatus& status) {
            return OpenRecordStore(database, password, folder, status);
        },
        DescribeDatabase(settings.database, folder));
    StoreStatus status;
    const bool open = m_store->Open(status);
    m_feeder = std::make_unique<StoreFeeder>(*m_store);
    m_feeder->SetSourceName(settings.sourceName);
    m_feeder->SetFolder(folder);
    if (!m_feeder->Start(m_feederThread)) {
        m_feeder.reset();
        m_store.reset();
        return false;
    }
    m_poked = m_feeder.get();
    return open;
}

FeederHealth DataCentre::StoreHealth() const {
    return m_feeder ? m_feeder->Health() : FeederHealth{};
}

bool DataCentre::WaitStored(int ms) {
    return m_feeder && m_feeder->WaitCaughtUp(ms);
}

bool DataCentre::StartDataService(uint16_t port, std::string& why) {
    // The data service (centre/service) starts here, on the store opened above.
    (void)port;
    why = "the data service is not part of this build";
    return false;
}

std::string DataCentre::StatusText() const {
    std::string text;
    if (m_store && !m_store->IsOpen()) {
        text = "Store not open: " + m_store->LastFailure().text;
    } else if (m_feeder) {
        const FeederHealth health = m_feeder->Health();
        text = "Stored: " + std::to_string(health.framesStored) + " frames";
        if (health.framesUnparsed > 0)
            text += ", not parsed: " + std::to_string(health.framesUnparsed);
        if (health.failing)
            text += " (store failing: " + health.errorText + ")";
    }
    if (m_dataPort != 0)
        text +=
            (text.empty() ? "" : "     ") + std::string("Data service on port ") + std::to_string(m_dataPort);
    return text;
}

void DataCentre::Shutdown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_listener.Shutdown();
    if (m_feeder) {
        m_feeder->Stop();
        m_feederThread.JoinAll();
        m_poked = nullptr;
    }
}

} // namespace centre
