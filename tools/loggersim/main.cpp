// loggersim-net: plays network data loggers for the monitoring client and the data centre.
//
//   loggersim-net [settings.ini]        (default: loggers.ini in the working folder, else the
//                                        sample installed with the programs)
//
// Runs until SIGINT or SIGTERM and prints one line per event: "hh:mm:ss.mmm [device] what".
//
// Settings file: lines "key=value", ";" or "#" at the start of a line for comments, blanks
// around names and values ignored, names without case. Section [Defaults] holds values for
// every logger; each section whose name starts with "Logger" ([Logger1], [LoggerA], ...) is one
// logger and may override any of them.
//
//   DeviceId=123456            six letters or digits (required)
//   Code=001                   three digits
//   EnquiryPassword=471302     credential of "#STATUS#" and "#REDEEM" requests
//   SetupPassword=520617       credential of relay commands "#O<n>:<0|1>#"
//   EnquiryAccessCode=, SetupAccessCode=   fixed codes taken besides the passwords (empty: none)
//   Analog=21.5,48.0,99999     A01, A02, ... values as sent ("99999" = no value)
//   Pulse=10,0                 P01, P02, ...
//   Digital=0101               K01, one character per input
//   Relays=0000                O01, one character per relay; changed by relay commands
//   IntervalCode=1             1 = 300 s, 2 = 900 s, 3 = 1800 s, 4 = 3600 s, 5 = 60 s
//   Records=2401010000,12      stored records: first time yymmddHHMM and count, one interval apart
//   TimeForm=12                "TM:" of live/status/batch frames: 10, 12, 16 or 19 characters
//   Passive=TCP                push frames to a client: TCP, UDP or NONE
//   TargetHost=127.0.0.1, TargetPort=5000
//   IntervalMs=5000            time between uploads (0: none)
//   Upload=LIVE                LIVE frames or BATCH frames of BatchSamples samples
//   BatchSamples=3
//   LiveKind=STA               kind of live frames: STA, STH or STG
//   Listen=1                   answer polls, status, record requests and relay commands
//   ListenHost=127.0.0.1, ListenPort=0   (0: the system picks a port; it is printed)
//   StatusKind=STA             kind of the "#STATUS#" answer
//   IdleTimeoutMs=90000        a silent poll connection is closed after this
//   Fault=NONE                 NONE, NOANSWER, SLOW, SPLIT, DOUBLE, GARBAGE or MUTE
//   SlowMs=3000, SplitGapMs=200, GarbageHex=02FE80 ...
#include "tools/loggersim/NetIniConfig.h"
#include "tools/loggersim/NetSimulator.h"

#include "platform/system/System.h"

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <pthread.h>

namespace {

void PrintLine(const std::string& line) {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::printf("%02d:%02d:%02d.%03d %s\n", local.tm_hour, local.tm_min, local.tm_sec, ms, line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    std::string path = argc > 1 ? argv[1] : "loggers.ini";
    if (argc <= 1 && !plat::IsRegularFile(path)) {
        if (std::string sample = plat::FindInstalledFile("loggers.ini"); !sample.empty()) {
            std::printf("no loggers.ini in this folder: playing the sample loggers of %s\n", sample.c_str());
            path = sample;
        }
    }
    std::vector<loggersim::NetLogger> loggers;
    std::string error;
    if (!loggersim::LoadNetLoggersIni(path, loggers, error)) {
        std::fprintf(stderr, "loggersim-net: %s\n", error.c_str());
        return 2;
    }
    if (loggers.empty()) {
        std::fprintf(stderr, "loggersim-net: %s names no logger\n", path.c_str());
        return 2;
    }

    // The worker threads inherit the blocked signals; only sigwait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    loggersim::NetSimulator simulator(loggers);
    simulator.SetEventSink(PrintLine);
    if (!simulator.Start(&error)) {
        std::fprintf(stderr, "loggersim-net: %s\n", error.c_str());
        return 1;
    }
    PrintLine("running " + std::to_string(loggers.size()) + " logger(s); SIGINT or SIGTERM ends");

    int signal = 0;
    sigwait(&stopSignals, &signal);
    PrintLine(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    simulator.Stop();
    auto total = simulator.TotalStats();
    PrintLine("frames sent " + std::to_string(total.framesSent) + ", acks received " +
              std::to_string(total.acksReceived));
    return 0;
}
