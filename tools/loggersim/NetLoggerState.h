// The living state of one simulated logger: its readings, relay states, stored records and
// fault, and the answers it gives. Safe to use from several connection threads at once.
#pragma once

#include "tools/loggersim/NetLogger.h"
#include "tools/loggersim/NetRequest.h"

#include <mutex>
#include <string>

namespace loggersim {

struct NetAnswer {
    enum class Kind { None, Status, Redeem, RedeemEmpty, RelaySuccess, RelayFail, PasswordError, Unknown };
    Kind kind = Kind::None;
    std::string text; // empty: nothing is sent
};

class NetLoggerState {
public:
    explicit NetLoggerState(const NetLogger& config);

    // The settings as given (reading, records and fault as they were at the start).
    const NetLogger& Config() const { return m_config; }

    NetFault Fault() const;
    void SetFault(NetFault fault);
    LoggerReading Reading() const;
    void SetReading(const LoggerReading& reading);
    std::string RelayStates() const;
    void SetRecords(const std::vector<StoredRecord>& records);

    // The next upload: a live frame, or a batch of batchSamples samples ending at `now`.
    std::string BuildUpload(const FrameTime& now) const;
    NetAnswer Answer(const NetRequest& request, const FrameTime& now);

private:
    bool EnquiryAllowed(const std::string& credential) const;
    bool SetupAllowed(const std::string& credential) const;

    const NetLogger m_config;
    mutable std::mutex m_mutex;
    LoggerReading m_reading;
    std::vector<StoredRecord> m_records;
    NetFault m_fault;
};

} // namespace loggersim
