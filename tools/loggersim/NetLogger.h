// The settings of one simulated network logger.
#pragma once

#include "tools/loggersim/NetTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace loggersim {

struct NetLogger {
    std::string deviceId;                   // six letters or digits
    std::string code = "001";               // three digits
    std::string enquiryPassword = "000000"; // "#STATUS#" and "#REDEEM"
    std::string setupPassword = "000000";   // relay commands
    // Fixed access codes that the logger takes besides its own passwords (empty: none).
    std::string enquiryAccessCode;
    std::string setupAccessCode;

    LoggerReading reading;             // what live, batch and status frames report; relays change by command
    int intervalCode = 1;              // logging interval of batches and stored records
    std::vector<StoredRecord> records; // answered to "#REDEEM", oldest first
    int timeForm = 12;                 // "TM:" form of live, batch and status frames: 10, 12, 16 or 19

    // Passive side: the logger sends its frames to the client.
    NetProtocol passive = NetProtocol::None;
    std::string targetHost = "127.0.0.1";
    uint16_t targetPort = 0;
    int uploadIntervalMs = 5000; // 0: only when asked (NetSimulator::UploadNow)
    UploadKind upload = UploadKind::Live;
    int batchSamples = 3;
    std::string liveKind = "STA"; // "STA", "STH" or "STG"

    // Active side: the logger listens for polls, status enquiries, record requests, relay commands.
    bool listen = false;
    std::string listenHost = "127.0.0.1";
    uint16_t listenPort = 0;        // 0: the system picks one (NetSimulator::ListenPort tells)
    std::string statusKind = "STA"; // kind of the answer to "#STATUS#"
    int idleTimeoutMs = 90000;      // a poll connection silent this long is closed

    NetFault fault = NetFault::None;
    int slowMs = 3000;
    int splitGapMs = 200;
    std::string garbage = std::string("\x02\xfe\x80#S?garbage\x00\x7f", 15);
};

// Empty when the settings can be run, else what is wrong.
std::string ValidateNetLogger(const NetLogger& logger);

// `count` records from `first` on, one logging interval apart, each holding `reading`.
std::vector<StoredRecord> MakeRecords(const FrameTime& first, int count, int intervalCode,
                                      const LoggerReading& reading);

} // namespace loggersim
