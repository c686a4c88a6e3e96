// Value types of the simulated network loggers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace loggersim {

// A civil date and time (local time of the logger, no time zone). Frames carry the century
// "20", so years run 2000 to 2099.
struct FrameTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool IsValid() const;
    FrameTime AddSeconds(long long seconds) const;
    auto operator<=>(const FrameTime&) const = default;
};

FrameTime LocalNow();

// One sample of all channels of a logger. Channel n is element n - 1.
struct LoggerReading {
    std::vector<std::string> analog; // "A01:" ... (at most 28)
    std::vector<std::string> pulse;  // "P01:" ... (at most 16)
    std::string digital;             // "K01:", one character per input ("0"/"1")
    std::string relays;              // "O01:", one character per relay ("0" off, "1" on)
};

struct StoredRecord {
    FrameTime time;
    LoggerReading reading;
};

// How the logger misbehaves. Each applies to every text the logger sends, uploads and answers.
enum class NetFault {
    None,
    NoAnswer,         // requests are read and never answered (uploads still go out)
    SlowAnswer,       // every text waits slowMs before it is sent
    SplitFrame,       // every text goes out in two sends, splitGapMs apart
    TwoFrames,        // every text goes out twice in one send
    Garbage,          // the garbage bytes go out in place of every text
    SilentConnection, // connections are opened (or accepted) and nothing is ever sent
};

const char* NetFaultName(NetFault fault); // "NONE", "NOANSWER", "SLOW", "SPLIT", "DOUBLE", "GARBAGE", "MUTE"
bool ParseNetFault(const std::string& name, NetFault& fault); // case-insensitive

enum class NetProtocol { None, Tcp, Udp };
enum class UploadKind { Live, Batch };

// Seconds of a logging interval code (1 = 300, 2 = 900, 3 = 1800, 4 = 3600, 5 = 60), 0 for others.
int IntervalSeconds(int intervalCode);

// Counters of one logger (or of all of them).
struct NetLoggerStats {
    uint64_t framesSent = 0;      // "#ST" frames put on the wire, uploads and answers (each copy)
    uint64_t uploadsSent = 0;     // uploads that went out (of any form, garbage included)
    uint64_t answersSent = 0;     // answers to requests that went out (of any form)
    uint64_t acksReceived = 0;    // "@888" taken
    uint64_t requestsRead = 0;    // requests taken, answered or not
    uint64_t statusAnswered = 0;  // "#STATUS#" answered with a frame
    uint64_t redeemAnswered = 0;  // "#REDEEM" answered with a "#STD" frame
    uint64_t redeemEmpty = 0;     // "#REDEEM" with no record at or after the time (no answer)
    uint64_t relaySucceeded = 0;  // "Set success!"
    uint64_t relayFailed = 0;     // "Set fail!"
    uint64_t passwordErrors = 0;  // "Password is error!"
    uint64_t unknownRequests = 0; // texts that are no request of this logger (not answered)
    uint64_t garbageSent = 0;
    uint64_t connectionsAccepted = 0; // on the poll port
    uint64_t connectsMade = 0;        // to the passive client
    uint64_t connectFailures = 0;
    uint64_t sendFailures = 0;

    NetLoggerStats& operator+=(const NetLoggerStats& other);
};

} // namespace loggersim
