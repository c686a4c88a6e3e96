/*
 * Answers requests and builds uploads from one logger's fixed settings and its changing state. The
 * settings are a const copy and are read without a lock; reading, records and fault change under
 * m_mutex. Getters return copies, so live and batch frames are built from a snapshot outside the
 * lock. Answer checks the credential, then reads or changes the state, and returns a kind with the
 * text to send; sending and counting are left to the caller.
 */
#include "tools/loggersim/NetLoggerState.h"

#include "tools/loggersim/NetFrame.h"

#include <algorithm>

namespace loggersim {

NetLoggerState::NetLoggerState(const NetLogger& config)
    : m_config(config), m_reading(config.reading), m_fault(config.fault) {
    SetRecords(config.records);
}

NetFault NetLoggerState::Fault() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fault;
}

void NetLoggerState::SetFault(NetFault fault) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fault = fault;
}

LoggerReading NetLoggerState::Reading() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reading;
}

void NetLoggerState::SetReading(const LoggerReading& reading) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reading = reading;
}

std::string NetLoggerState::RelayStates() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reading.relays;
}

void NetLoggerState::SetRecords(const std::vector<StoredRecord>& records) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records = records;
    // A request picks the first record at or after its time, so they are kept in time order.
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const StoredRecord& a, const StoredRecord& b) { return a.time < b.time; });
}

std::string NetLoggerState::BuildUpload(const FrameTime& now) const {
    LoggerReading reading = Reading();
    if (m_config.upload == UploadKind::Live)
        return BuildLiveFrame(m_config.liveKind, m_config.deviceId, m_config.code, now, m_config.timeForm,
                              reading);
    int step = IntervalSeconds(m_config.intervalCode);
    // The batch must end at now, so it starts batchSamples - 1 steps earlier: three samples at 60
    // seconds start 120 seconds back. All samples carry the same reading.
    FrameTime first = now.AddSeconds(-static_cast<long long>(step) * (m_config.batchSamples - 1));
    std::vector<LoggerReading> samples(static_cast<std::size_t>(m_config.batchSamples), reading);
    return BuildBatchFrame(m_config.deviceId, m_config.code, first, m_config.timeForm, m_config.intervalCode,
                           samples);
}

// The access code counts only when it is set; otherwise an empty credential would match it.
bool NetLoggerState::EnquiryAllowed(const std::string& credential) const {
    return credential == m_config.enquiryPassword ||
           (!m_config.enquiryAccessCode.empty() && credential == m_config.enquiryAccessCode);
}

bool NetLoggerState::SetupAllowed(const std::string& credential) const {
    return credential == m_config.setupPassword ||
           (!m_config.setupAccessCode.empty() && credential == m_config.setupAccessCode);
}

NetAnswer NetLoggerState::Answer(const NetRequest& request, const FrameTime& now) {
    NetAnswer answer;
    switch (request.kind) {
    case NetRequest::Kind::Status:
        if (!EnquiryAllowed(request.credential))
            return {NetAnswer::Kind::PasswordError, PasswordErrorText};
        return {NetAnswer::Kind::Status, BuildLiveFrame(m_config.statusKind, m_config.deviceId, m_config.code,
                                                        now, m_config.timeForm, Reading())};
    case NetRequest::Kind::Redeem: {
        if (!EnquiryAllowed(request.credential))
            return {NetAnswer::Kind::PasswordError, PasswordErrorText};
        FrameTime from;
        // A time that cannot be parsed is treated like one that finds no record.
        if (!ParseFrameTime(request.redeemTime, from))
            return {NetAnswer::Kind::RedeemEmpty, std::string()};
        std::vector<StoredRecord> picked;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& record : m_records) {
                // Times are compared only until the first hit; the sorted order makes all later
                // records fit. With records at 10:00, 10:05 and 10:10, a request from 10:02 for
                // one record picks 10:05.
                if (picked.empty() && record.time < from)
                    continue;
                picked.push_back(record);
                if (static_cast<int>(picked.size()) >= request.redeemCount)
                    break;
            }
        }
        if (picked.empty())
            return {NetAnswer::Kind::RedeemEmpty, std::string()};
        return {NetAnswer::Kind::Redeem,
                BuildRecordFrame(m_config.deviceId, m_config.code, m_config.intervalCode, picked)};
    }
    case NetRequest::Kind::Relay: {
        // The lock spans check, change and answer, so the reported states include this change and
        // no other thread's in between. Reading() or RelayStates() must not be called here, as
        // they lock the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!SetupAllowed(request.credential) || request.relay < 1 ||
            request.relay > static_cast<int>(m_reading.relays.size()) || request.relayState < 0)
            return {NetAnswer::Kind::RelayFail, RelayFailText};
        // Relays count from 1 but the string from 0: relay 1 to state 1 turns "010" into "110".
        // The change stays even if the answer is later withheld.
        m_reading.relays[static_cast<std::size_t>(request.relay - 1)] =
            static_cast<char>('0' + request.relayState);
        return {NetAnswer::Kind::RelaySuccess,
                BuildRelaySuccess(m_config.deviceId, m_config.code, m_reading.relays)};
    }
    case NetRequest::Kind::Unknown:
        return {NetAnswer::Kind::Unknown, std::string()};
    }
    return answer;
}

} // namespace loggersim
