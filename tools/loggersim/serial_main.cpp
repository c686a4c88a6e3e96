// loggersim-serial: plays a logger on a pseudo-terminal until SIGINT or SIGTERM.
//   --com N --folder DIR   also map COMn to it in DIR/SerialPorts.ini (both needed); only that
//                          line is changed, and it is taken out again at the end. DIR is the
//                          setup tool's program folder: a copy's own folder, or
//                          ~/.local/share/KelmarTool (FenwitTool) for an installed tool
// Prints the pseudo-terminal's path on its first line, then what to choose in the tool and how
// to stop.
//   --fenwit               a Fenwit logger instead of a Kelmar one
//   --station ID           the station id it answers with
//   --records N            N stored records, one logging interval apart, ending now
#include "tools/loggersim/FenwitSerialLogger.h"
#include "tools/loggersim/KelmarSerialLogger.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: loggersim-serial [--fenwit] [--station ID] [--records N] [--com N --folder DIR]\n"
                 "  DIR: the setup tool's folder (a copy's own folder; for an installed tool\n"
                 "  ~/.local/share/KelmarTool or ~/.local/share/FenwitTool)\n");
    return 2;
}

bool ParseCount(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int com = 0;
    int records = 0;
    std::string folder, station;
    bool fenwit = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--com" && hasValue) {
            if (!ParseCount(argv[++i], 1, 255, com))
                return Usage();
        } else if (a == "--folder" && hasValue) {
            folder = argv[++i];
        } else if (a == "--station" && hasValue) {
            station = argv[++i];
            if (station.size() != 6 || station.find_first_not_of("0123456789") != std::string::npos)
                return Usage();
        } else if (a == "--records" && hasValue) {
            if (!ParseCount(argv[++i], 0, 100000, records))
                return Usage();
        } else if (a == "--fenwit") {
            fenwit = true;
        } else {
            return Usage();
        }
    }
    if ((com != 0) != !folder.empty())
        return Usage();

    // Signals are taken by sigwait below, so the logger's thread never sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<loggersim::KelmarSerialLogger> logger;
    if (fenwit)
        logger = std::make_unique<loggersim::FenwitSerialLogger>();
    else
        logger = std::make_unique<loggersim::KelmarSerialLogger>();
    if (!station.empty())
        logger->SetStationId(station);
    if (records > 0) {
        // The newest record at the last whole five minutes, the others before it.
        std::time_t t = std::time(nullptr) - static_cast<std::time_t>(records) * 300;
        std::tm tm{};
        localtime_r(&t, &tm);
        tm.tm_min -= tm.tm_min % 5;
        char first[16];
        std::strftime(first, sizeof first, "%y%m%d%H%M", &tm);
        logger->SetSetting("SA", "1");
        logger->AddRecords(first, records);
    }

    const std::string path = logger->Start();
    if (path.empty()) {
        std::fprintf(stderr, "loggersim-serial: cannot create a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    if (com != 0 && !logger->WritePortMapping(com, folder)) {
        std::fprintf(stderr, "loggersim-serial: cannot write %s/SerialPorts.ini\n", folder.c_str());
        return 1;
    }
    const char* tool = fenwit ? "FenwitTool" : "KelmarTool";
    std::printf("%s\n", path.c_str());
    if (com != 0) {
        std::printf("COM%d in %s/SerialPorts.ini is this %s logger: choose COM%d in %s and press "
                    "\"Connect\".\n",
                    com, folder.c_str(), fenwit ? "Fenwit" : "Kelmar", com, tool);
        std::printf("Ctrl+C (or kill %d) stops it and takes COM%d out of SerialPorts.ini again.\n",
                    static_cast<int>(getpid()), com);
    } else {
        std::printf("A %s logger on %s: --com N --folder DIR maps it to COMn of %s's folder DIR.\n",
                    fenwit ? "Fenwit" : "Kelmar", path.c_str(), tool);
        std::printf("Ctrl+C (or kill %d) stops it.\n", static_cast<int>(getpid()));
    }
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    // A mapping left behind would send the tool to a device that no longer exists.
    if (com != 0)
        logger->RemovePortMapping(com, folder);
    logger->Stop();
    return 0;
}
