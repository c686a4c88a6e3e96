/*
 * Joins the listener, the store with its feeder, and the data service into one running centre. The
 * listener writes frames to the daily log and each notice of a write pokes the feeder, which fills
 * the store from that log; the data service answers out of the same store. OpenStore has to come
 * before StartDataService, because the service is handed the store pointer as it stands at that
 * moment. Shutdown takes the parts down in the order of their dependence.
 */
#include "centre/window/DataCentre.h"

#include "centre/store/StoreOpening.h"

namespace centre {

DataCentre::DataCentre() {
    // Set once, long before there is a feeder: m_poked stays null until OpenStore has started one,
    // and writes until then poke nothing. The pointer is loaded once, so the test and the call see
    // the same value.
    m_listener.SetOnLogWritten([this] {
        if (StoreFeeder* feeder = m_poked.load())
            feeder->Poke();
    });
}

DataCentre::~DataCentre() {
    Shutdown();
}

// Moves the listener and the feeder only. A store that is already made keeps the folder its opener
// captured, so a default database file does not follow.
void DataCentre::SetLogFolder(const std::string& folder) {
    m_listener.SetLogFolder(folder);
    if (m_feeder)
        m_feeder->SetFolder(folder);
}

bool DataCentre::OpenStore(const CentreSettings& settings) {
    // One store for the life of the object: a later call reports the state of the first and
    // ignores its settings.
    if (m_store)
        return m_store->IsOpen();
    if (settings.database == kNoStore)
        return true; // the operator keeps the daily logs only
    const std::string folder =
        m_listener.LogFolder().empty() ? settings.LogFolderInForce() : m_listener.LogFolder();
    // The opener holds copies of its values, because it can run again long after `settings` and
    // this call are gone.
    m_store = std::make_unique<LazyStore>(
        [database = settings.database, password = settings.password, folder](StoreStatus& status) {
            return OpenRecordStore(database, password, folder, status);
        },
        DescribeDatabase(settings.database, folder));
    StoreStatus status;
    const bool open = m_store->Open(status);
    // The feeder is started even when the store did not open, so that it can catch up from the log
    // later. False with HasStore() true therefore means "not yet"; false with HasStore() false
    // means that the feeder's thread did not start.
    m_feeder = std::make_unique<StoreFeeder>(*m_store);
    m_feeder->SetSourceName(settings.sourceName);
    m_feeder->SetFolder(folder);
    if (!m_feeder->Start(m_feederThread)) {
        m_feeder.reset();
        m_store.reset();
        return false;
    }
    // Published last, so the log's threads can't reach a feeder that failed to start and was
    // deleted above.
    m_poked = m_feeder.get();
    return open;
}

FeederHealth DataCentre::StoreHealth() const {
    return m_feeder ? m_feeder->Health() : FeederHealth{};
}

bool DataCentre::WaitStored(int ms) {
    return m_feeder && m_feeder->WaitCaughtUp(ms);
}

bool DataCentre::StartDataService(uint16_t port, const std::string& folder, std::string& why,
                                  std::function<void(const std::string&)> onEvent) {
    if (m_dataService && m_dataService->IsRunning())
        return true;
    // The store pointer is null here when the settings name no store.
    m_dataService = std::make_unique<DataService>(m_store.get(), folder);
    m_dataService->SetBindAddress(m_dataBindAddress);
    m_dataService->SetOnEvent(std::move(onEvent));
    switch (m_dataService->Start(port)) {
    case DataService::StartResult::Started:
    case DataService::StartResult::AlreadyRunning:
        m_dataPort = m_dataService->LocalPort();
        return true;
    case DataService::StartResult::Occupied:
        why = "TCP port " + std::to_string(port) + " is occupied";
        break;
    case DataService::StartResult::BindFailed:
        why = "port " + std::to_string(port) + " cannot be bound";
        break;
    case DataService::StartResult::ListenFailed:
        why = "port " + std::to_string(port) + " cannot be listened on";
        break;
    }
    m_dataService.reset();
    return false;
}

// A full line reads "Stored: 120 frames, not parsed: 3     Data service on port 7000, logged in:
// 2". Parts with nothing to tell are left out, so the text can be empty.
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
    if (m_dataPort != 0 && m_dataService) {
        text +=
            (text.empty() ? "" : "     ") + std::string("Data service on port ") + std::to_string(m_dataPort);
        if (const std::size_t admitted = m_dataService->Answers().Admitted().Count(Admissions::Clock::now()))
            text += ", logged in: " + std::to_string(admitted);
    }
    return text;
}

void DataCentre::Shutdown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The data service asks the store: it ends first.
    if (m_dataService)
        m_dataService->Stop();
    // The listener ends before the feeder, so the last frames it writes to the log can still be
    // stored. m_poked is cleared only after the feeder's thread is joined; the feeder object
    // itself lives on until the destructor.
    m_listener.Shutdown();
    if (m_feeder) {
        m_feeder->Stop();
        m_feederThread.JoinAll();
        m_poked = nullptr;
    }
}

} // namespace centre
