// The loggers of a benchmark, run in a process of their own so that the server's process holds
// only the server: plain sockets on loopback, a few threads with an epoll loop each. TCP
// loggers send their next frame as soon as the last one was answered "@888" (closed loop) or
// at a steady rate whatever comes back (open loop); UDP loggers the same, and a datagram not
// answered in time is counted as unanswered and never sent again (an answer that comes after
// all is counted as late).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Frame `count` of logger `id`: every frame of a run differs from every other.
std::string LoggerFrame(int id, int count);
// The logger and count of a frame made by LoggerFrame; false for any other text.
bool ReadLoggerFrame(std::string_view frame, int& id, int& count);

struct LoadRequest {
    enum Kind : int32_t { OpenTcp, OpenUdp, ClosedLoop, Steady, AllAtOnce, Close, Quit };
    int32_t kind = OpenTcp;
    uint16_t port = 0;
    int32_t count = 0;   // loggers (OpenTcp, OpenUdp, AllAtOnce)
    int32_t firstId = 0; // logger IDs count up from here
    double seconds = 0;  // ClosedLoop, Steady
    double rate = 1;     // Steady: frames per logger and second
    int32_t answerTimeoutMs = 200;
};

struct LoadReport {
    int32_t held = 0;        // connections or sockets open
    double openSeconds = 0;  // OpenTcp: until the last connect; AllAtOnce: until the last answer
    uint64_t sent = 0;       // frames sent
    uint64_t answered = 0;   // "@888" received (in time, for UDP)
    uint64_t unanswered = 0; // UDP frames not answered in time
    uint64_t late = 0;       // of those, answered afterwards (not in `answered`)
    uint64_t inWindow = 0;   // answered while the run was sending
    double windowSeconds = 0;
    double p50Us = 0;
    double p99Us = 0;
    int32_t closedByServer = 0;
};

// The loggers' side: holds the sockets from one request to the next.
class Loggers {
public:
    Loggers();
    ~Loggers();
    // `answered` gets, for each logger of the last Open, the frames answered since it opened.
    LoadReport Handle(const LoadRequest& request, std::vector<int32_t>& answered);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace bench
