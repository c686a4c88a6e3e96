/*
 * Runs the centre with no window, telling how it fares by status lines. Run first checks the
 * ports, then sets the log folder, opens the store, starts the listener and, if asked for, the
 * data service. After that it wakes about once a second, takes a Snapshot and prints only what
 * differs from the last one, until a stop signal ends the loop. Lines can also come through the
 * callbacks given to the centre, so Status may run on its threads as well as the main one.
 */
#include "centre/window/HeadlessCentre.h"

#include "centre/window/DataCentre.h"
#include "platform/system/System.h"
#include "shared/protocol/LinkText.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>

namespace centre {

namespace {
// How the centre fares, as far as a status line tells of it.
struct Snapshot {
    bool logFailing = false;
    std::string logError;
    uint64_t refused = 0;
    bool storeFailing = false;
    std::string storeError;
    uint64_t unparsed = 0;
    std::size_t connections = 0;
};

// The listener and the store are asked one after the other, so the values are close in time but
// not one single moment's.
Snapshot Take(const DataCentre& centre) {
    Snapshot s;
    const CentreListener& listener = centre.Listener();
    const LogHealth log = listener.Log();
    s.logFailing = log.failing;
    // The path belongs to the compared text, so the same error on another log file is told again.
    s.logError = log.error + " " + log.path;
    s.refused = listener.Refused();
    const FeederHealth store = centre.StoreHealth();
    s.storeFailing = store.failing;
    s.storeError = store.errorText;
    s.unparsed = store.framesUnparsed;
    s.connections = listener.ServedConnections();
    return s;
}
} // namespace

// The stream stays the caller's: it is not closed here and must outlive this object.
HeadlessCentre::HeadlessCentre(CentreSettings settings, std::FILE* status)
    : m_settings(std::move(settings)), m_status(status) {}

// Each line is one fprintf call, so lines from different threads do not mix. The flush makes it
// appear at once even when the stream goes to a file or a pipe.
void HeadlessCentre::Status(const std::string& line) {
    std::fprintf(m_status, "Tollmere: %s\n", line.c_str());
    std::fflush(m_status);
}

int HeadlessCentre::Run() {
    // The signals are taken here, by the main thread alone: blocked before any thread starts,
    // so every thread inherits the block and none is ended by them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // Writing to a connection its peer has closed would otherwise end the process; ignored, the
    // signal leaves the write to fail with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    const std::optional<uint16_t> port = ParsePortText(m_settings.port);
    if (!port) {
        Status("no port for the loggers: set [Centre] Port in the settings file or give --port");
        return 2;
    }
    // Empty or "0" means no data service and is no error; other text must parse as a port, or the
    // run ends with 2.
    std::optional<uint16_t> dataPort;
    if (!m_settings.dataPort.empty() && m_settings.dataPort != "0") {
        dataPort = ParsePortText(m_settings.dataPort);
        if (!dataPort) {
            Status("the data port \"" + m_settings.dataPort + "\" is no port from 1 to 65535");
            return 2;
        }
    }

    // A logger's notice, once a minute at most for each text: a logger repeating it must not
    // bury the other lines. (Made before the centre, whose threads tell them.)
    std::mutex noticeMutex;
    std::map<std::string, std::time_t> noticed;
    DataCentre centre;
    centre.Listener().SetOnNotice([&](const std::string& notice) {
        const std::time_t now = std::time(nullptr);
        {
            std::lock_guard lock(noticeMutex);
            // A text not met before gets 0 here, which means never told. Told at second 100, it is
            // dropped at 130 and told again at 160; a dropped repeat does not push the time on.
            std::time_t& last = noticed[notice];
            if (last != 0 && now - last < 60)
                return;
            last = now;
        }
        Status("a logger says \"" + notice + "\"");
    });
    const std::string folder = m_settings.LogFolderInForce();
    std::error_code made;
    // With an error code given, a failure comes back as false and does not throw; the run goes on
    // after telling it.
    if (!plat::DirectoryExists(folder) && !std::filesystem::create_directories(folder, made))
        Status("the log folder " + folder + " cannot be made: nothing is logged, so nothing is answered");
    centre.SetLogFolder(folder);
    Status("daily log in " + folder);
    // OpenStore is called whichever line is told, as it stands first in the condition.
    if (centre.OpenStore(m_settings) && !centre.HasStore())
        Status("no store: the daily logs only");
    else if (centre.HasStore() && centre.StoreError().empty())
        Status("store: " + centre.StoreDescription() + ", catching up with the log");
    else
        Status("store " + centre.StoreDescription() + " not open (" + centre.StoreError() +
               "): frames are logged and answered, and stored once it opens (tried again every 5 s)");

    // Done after the log folder is set, so the first frame taken already has a place to be logged.
    switch (centre.Listener().StartListening(*port)) {
    case CentreListener::StartResult::Started:
    case CentreListener::StartResult::AlreadyListening:
        Status("listening for loggers on port " + std::to_string(centre.Listener().LocalPort()));
        break;
    case CentreListener::StartResult::BindFailed:
        Status("port " + std::to_string(*port) + " cannot be bound");
        return 1;
    case CentreListener::StartResult::ListenFailed:
        Status("TCP port " + std::to_string(*port) + " is occupied");
        return 1;
    }
    if (dataPort) {
        std::string why;
        // The service tells its own start ("data service: listening on port N").
        if (!centre.StartDataService(*dataPort, m_settings.folder, why,
                                     [this](const std::string& line) { Status(line); }))
            Status("data service not started: " + why);
    }

    // The loop tells only differences from this first picture.
    Snapshot last = Take(centre);
    bool storeCaughtUp = false;
    std::time_t lastConnections = 0;
    std::size_t toldConnections = 0;
    int signal = 0;
    for (;;) {
        const timespec second{1, 0};
        // This wait is also the loop's clock: a timeout returns -1 and leads to a round of checks.
        // The signals are blocked, so one that comes during start-up or a round stays pending
        // until the next call.
        signal = sigtimedwait(&stops, nullptr, &second);
        if (signal > 0)
            break;
        const Snapshot now = Take(centre);
        // Told when failing starts or ends, and when the error text changes while it lasts.
        if (now.logFailing != last.logFailing || (now.logFailing && now.logError != last.logError))
            Status(now.logFailing
                       ? "the daily log cannot be written (" + now.logError + "): frames are not answered"
                       : "the daily log is written again");
        if (now.refused != last.refused)
            Status("connections refused, no descriptor left: " + std::to_string(now.refused));
        if (now.storeFailing != last.storeFailing || (now.storeFailing && now.storeError != last.storeError))
            Status(now.storeFailing
                       ? "store failing (" + now.storeError + "): tried again, the log keeps every frame"
                       : "store written again");
        if (now.unparsed != last.unparsed)
            Status("frames that give no record (kept in the log only): " + std::to_string(now.unparsed));
        const FeederHealth health = centre.StoreHealth();
        // Told once in a run: the flag is not reset if the store falls behind later.
        if (centre.HasStore() && health.caughtUp && !storeCaughtUp) {
            storeCaughtUp = true;
            Status("store caught up with the log: " + std::to_string(health.framesStored) + " frames stored");
        }
        // Thousands of loggers come and go: their count is told once a minute at most.
        const std::time_t clock = std::time(nullptr);
        // Compared with the count last told, not the last seen: 10, 12 and 10 again within a
        // minute give no line. The first change is told at once, as lastConnections starts at 0.
        if (now.connections != toldConnections && clock - lastConnections >= 60) {
            lastConnections = clock;
            toldConnections = now.connections;
            Status("loggers connected: " + std::to_string(now.connections));
        }
        last = now;
    }
    Status(std::string("stopping on ") + (signal == SIGINT   ? "SIGINT"
                                          : signal == SIGHUP ? "SIGHUP"
                                                             : "SIGTERM"));
    // Comes before the counts are read, so the last line includes what was logged and stored while
    // stopping.
    centre.Shutdown();
    const FeederHealth health = centre.StoreHealth();
    Status("stopped: " + std::to_string(centre.Listener().FramesLogged()) + " frames logged, " +
           std::to_string(centre.Listener().FramesAcknowledged()) + " answered, " +
           std::to_string(health.framesStored) + " stored");
    return 0;
}

} // namespace centre
